-- ---- the outcome of a save whose answer was lost
--
-- Every save writes, in its own transaction, a mark the workstation chose at random before its
-- BEGIN (128 bits), and holds a transaction lock keyed by it. The mark is on the server's disk
-- exactly when the save is: a workstation that lost the answer to its COMMIT asks for the mark, on
-- a new connection, once the save's transaction has ended. A transaction id is no such name: after
-- a crash the server hands out again an id the crash took before it reached the disk.
--
-- The workstation role adds marks only through kvd_mark_save and learns of one only through
-- kvd_save_outcome, for a mark it names: it cannot read, change or remove the table itself.

CREATE TABLE IF NOT EXISTS clinical_area.tbkvd_savemarks (
    mark uuid PRIMARY KEY,
    madeon timestamptz NOT NULL DEFAULT now());
CREATE INDEX IF NOT EXISTS ixkvd_savemarks_madeon ON clinical_area.tbkvd_savemarks (madeon);
REVOKE ALL ON clinical_area.tbkvd_savemarks FROM PUBLIC;

-- The lock key of a mark: its first 64 bits.
CREATE OR REPLACE FUNCTION kvd_mark_key(mark uuid) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT ('x' || translate(left($1::text, 18), '-', ''))::bit(64)::bigint $$;

-- Run at the save's BEGIN: the mark, and the lock held until the save ends. Marks older than a week
-- go: nobody asks about a save that long after it.
CREATE OR REPLACE FUNCTION kvd_mark_save(mark uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  PERFORM pg_advisory_xact_lock(public.kvd_mark_key(mark));
  DELETE FROM clinical_area.tbkvd_savemarks WHERE madeon < now() - interval '7 days';
  INSERT INTO clinical_area.tbkvd_savemarks (mark) VALUES (mark);
END $$;

CREATE OR REPLACE FUNCTION kvd_save_marked(mark uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT EXISTS (SELECT FROM clinical_area.tbkvd_savemarks m WHERE m.mark = $1)
$$;

-- Whether the save of `mark` was made: true or false once its transaction has ended, NULL while it
-- still runs after `wait_ms`. A save whose session still holds the mark's lock is one whose COMMIT
-- never came (or is being made): its session is ended, which undoes it unless it is committing,
-- and the lock is waited for, so that what is read is its end. Runs as the asking workstation: a
-- session of the same role may end another's.
CREATE OR REPLACE FUNCTION kvd_save_outcome(mark uuid, wait_ms integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  key bigint := public.kvd_mark_key(mark);
BEGIN
  BEGIN
    PERFORM pg_terminate_backend(l.pid, wait_ms) FROM pg_locks l
     WHERE l.locktype = 'advisory' AND l.objsubid = 1 AND l.granted AND l.pid <> pg_backend_pid()
       AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())
       AND l.classid = ((key >> 32) & 4294967295)::oid AND l.objid = (key & 4294967295)::oid;
  EXCEPTION WHEN insufficient_privilege THEN
    -- a session of another role: its end is waited for below
  END;
  PERFORM set_config('lock_timeout', greatest(wait_ms, 1)::text, true);
  BEGIN
    PERFORM pg_advisory_xact_lock_shared(key);
  EXCEPTION WHEN lock_not_available THEN
    RETURN NULL;
  END;
  -- read after the lock: a statement of its own sees what the ended transaction left
  RETURN public.kvd_save_marked(mark);
END $$;
