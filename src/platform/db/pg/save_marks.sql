-- ---- the outcome of a save whose answer was lost
--
-- Every save writes, in its own transaction, a mark the workstation chose at random before its
-- BEGIN (128 bits), and holds a transaction lock keyed by it. The mark is on the server's disk
-- exactly when the save is: a workstation that lost the answer to its COMMIT asks for the mark, on
-- a new connection, once the save's transaction has ended. A transaction id is no such name: after
-- a crash the server hands out again an id the crash took before it reached the disk.
--
-- The mark is the workstation's secret: it comes as a bound value, never in a statement's text
-- (every session of the workstation role reads the others' statements), and its lock's key is a
-- hash of it (every session reads the others' locks). The workstation role adds marks only through
-- kvd_mark_save and learns of one only through kvd_save_outcome, for a mark it names: it cannot
-- read, change or remove the table itself. It takes no advisory lock of its own (a superuser takes
-- them away from it, see server_access.cpp): the save lock and the marks' locks are taken for it by
-- these functions of the owner's, one mark a transaction, so that nothing it calls in a loop fills
-- the server's lock table.

CREATE TABLE IF NOT EXISTS clinical_area.tbkvd_savemarks (
    mark uuid PRIMARY KEY,
    madeon timestamptz NOT NULL DEFAULT now());
CREATE INDEX IF NOT EXISTS ixkvd_savemarks_madeon ON clinical_area.tbkvd_savemarks (madeon);
REVOKE ALL ON clinical_area.tbkvd_savemarks FROM PUBLIC;

-- The lock key of a mark: 64 bits of its hash, which tell nothing of the mark.
CREATE OR REPLACE FUNCTION kvd_mark_key(mark uuid) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT ('x' || left(encode(sha256(uuid_send($1)), 'hex'), 16))::bit(64)::bigint $$;

-- Refuses a second mark's lock to a session that holds one already: a transaction writes one mark
-- or asks about one. The server's own table of locks says, which no session can forge.
CREATE OR REPLACE FUNCTION kvd_refuse_second_mark() RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF EXISTS (SELECT FROM pg_locks l WHERE l.locktype = 'advisory' AND l.objsubid = 1 AND l.pid = pg_backend_pid()) THEN
    RAISE EXCEPTION 'A transaction writes or asks about one save mark, and this one has one already.'
      USING ERRCODE = 'program_limit_exceeded';
  END IF;
END $$;

-- It returned nothing before: a function's result type cannot be replaced.
DO $$ BEGIN
  IF (SELECT prorettype FROM pg_proc WHERE oid = to_regprocedure('public.kvd_mark_save(uuid)')) = 'void'::regtype THEN
    DROP FUNCTION public.kvd_mark_save(uuid);
  END IF;
END $$;

-- Run at the save's BEGIN: the database's save lock (one save at a time), the mark's lock and the
-- mark, held until the save ends; returns the mark written, which the workstation asks about. A mark
-- there already was never this save's: the save writes one the server draws instead, so that a mark
-- another session wrote (by chance, or planted) neither fails the save nor answers for it. Marks
-- older than a week go: nobody asks about a save that long after it.
CREATE OR REPLACE FUNCTION kvd_mark_save(mark uuid) RETURNS uuid
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  written uuid := mark;
BEGIN
  PERFORM public.kvd_refuse_second_mark();
  PERFORM pg_advisory_xact_lock(7266, 1);
  DELETE FROM clinical_area.tbkvd_savemarks WHERE madeon < now() - interval '7 days';
  LOOP
    PERFORM pg_advisory_xact_lock(public.kvd_mark_key(written));
    INSERT INTO clinical_area.tbkvd_savemarks (mark) VALUES (written) ON CONFLICT DO NOTHING;
    EXIT WHEN FOUND;
    written := gen_random_uuid();
  END LOOP;
  RETURN written;
END $$;

CREATE OR REPLACE FUNCTION kvd_save_marked(mark uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT EXISTS (SELECT FROM clinical_area.tbkvd_savemarks m WHERE m.mark = $1)
$$;

-- Whether the save of `mark` was made, read once its transaction has ended: its mark's lock is
-- waited for (shared) up to `wait_ms`; NULL when it is still held then.
CREATE OR REPLACE FUNCTION kvd_save_marked_after(mark uuid, wait_ms integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  PERFORM public.kvd_refuse_second_mark();
  PERFORM set_config('lock_timeout', greatest(wait_ms, 1)::text, true);
  BEGIN
    PERFORM pg_advisory_xact_lock_shared(public.kvd_mark_key(mark));
  EXCEPTION WHEN lock_not_available THEN
    RETURN NULL;
  END;
  -- read after the lock: a statement of its own sees what the ended transaction left
  RETURN public.kvd_save_marked(mark);
END $$;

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
  RETURN public.kvd_save_marked_after(mark, wait_ms);
END $$;
