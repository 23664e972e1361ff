-- The server dialect's functions on a PostgreSQL department server: the same names, arguments and
-- results as the ones the statement layer installs on every SQLite handle (engine_functions.cpp),
-- so one translated text runs on both engines. Money and decimals are numeric, dates timestamp(3).
-- Every statement here can run again on a server that has them (install and upgrade are one step).
--
-- Text comparison. The server compares texts case-insensitively, accents counting, trailing blanks
-- ignored. The collation "tsql" (an ICU nondeterministic collation at strength 2) gives the first
-- two for =, ORDER BY, GROUP BY, unique keys and index look-ups. No collation ignores only trailing
-- blanks, so texts are right-trimmed on their way in: tsql_rtrim_texts() is the row trigger for
-- tables with text columns, and a compared literal is right-trimmed by the translation. (The
-- server keeps the blanks a value was stored with; here they are gone, which only LEN-free
-- byte counts could tell.) Columns declared text or ntext keep their blanks: the server cannot
-- compare them, and a log the program reads, adds to and writes back needs them.
--
-- LIKE. PostgreSQL refuses LIKE and ILIKE on a nondeterministic collation, so the server's LIKE is
-- tsql_like(value, pattern [, escape]) (the translation writes tsql_like_of): the server's own LIKE
-- on the case-folded value, or for a pattern with a class a regular expression matched against it.
-- A search by the first letters keeps the column's own index through the slice of its order that
-- can match (tsql_like_from, tsql_like_upto); an expression index on the folded text, compared in
-- byte order, serves the bounds tsql_like_lo and tsql_like_hi:
--   CREATE INDEX ... ON t ((tsql_fold(name) COLLATE "C"));
--   WHERE tsql_like(name, $1) AND tsql_fold(name) COLLATE "C" >= tsql_like_lo($1)
--                            AND tsql_fold(name) COLLATE "C" <  tsql_like_hi($1)
-- tsql_fold lower-cases through ICU: lower() under COLLATE "C" leaves Ñ as it is.
--
-- Where the PostgreSQL translation has to differ from the SQLite one:
--   * x LIKE p [ESCAPE e] is tsql_like_of(x, p [, e], re, re); PostgreSQL's own like(value, pattern) takes the
--     name like(), in the other order, ahead of anything defined here.
--   * tsql_convert and tsql_store give the converted value's text; the translation casts it to the
--     target's type (::int, ::numeric, ::timestamp(3), ::double precision).
--   * The arithmetic helpers are overloaded by type (int, bigint, numeric, float, text, timestamp):
--     an untyped literal takes the other argument's type, as on the server ('7' / 2 is 3), where
--     the embedded engine reads it as a float. A date meeting a number must be a timestamp here.
--   * getdate() reads the connection setting kavdell.now when the program's clock is pinned, and
--     fn_WorkstationID the setting kavdell.workstation (SET at connection time).

CREATE COLLATION IF NOT EXISTS tsql (provider = icu, locale = 'und-u-ks-level2', deterministic = false);

-- One schema per database of the hospital system: DB..table is db.table here.
CREATE SCHEMA IF NOT EXISTS clinical_area;
CREATE SCHEMA IF NOT EXISTS patient_data;
CREATE SCHEMA IF NOT EXISTS station;
CREATE SCHEMA IF NOT EXISTS build_file;
CREATE SCHEMA IF NOT EXISTS inventory;
CREATE SCHEMA IF NOT EXISTS billing;
CREATE SCHEMA IF NOT EXISTS radiology;
CREATE SCHEMA IF NOT EXISTS cardio;
CREATE SCHEMA IF NOT EXISTS laboratory;
CREATE SCHEMA IF NOT EXISTS password;
CREATE SCHEMA IF NOT EXISTS hemodialysis;
CREATE SCHEMA IF NOT EXISTS reports;

-- ---- helpers

-- Fails the statement with the server's message.
CREATE OR REPLACE FUNCTION tsql_fail(msg text, code text DEFAULT '22018') RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  RAISE EXCEPTION USING MESSAGE = msg, ERRCODE = code;
END $$;

-- Blanks around a text, as the program trims (any white space).
CREATE OR REPLACE FUNCTION tsql_trimmed(s text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT btrim($1, E' \t\n\r\f\x0B') $$;

-- A text folded for comparison without the collation: lower case through ICU, so Ñ folds to ñ. A
-- text of ASCII alone (one byte a character) folds the same byte by byte, several times faster:
-- every LIKE and every index on folded texts runs it once a row. Not STRICT, so that the server
-- writes the CASE into the statement instead of calling a function (a NULL still folds to NULL).
CREATE OR REPLACE FUNCTION tsql_fold(s text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN octet_length($1) = length($1) THEN lower($1 COLLATE "C") ELSE lower($1 COLLATE "und-x-icu") COLLATE "C" END $$;

-- The stored form of a date, "yyyy-mm-dd hh:mi:ss.mmm".
CREATE OR REPLACE FUNCTION tsql_storage_text(d timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT to_char($1, 'YYYY-MM-DD HH24:MI:SS.MS') $$;

-- A value as the statement layer reads it as text: dates in the stored form, decimals without
-- trailing zeros (the embedded engine keeps them as binary numbers).
CREATE OR REPLACE FUNCTION tsql_text(v anycompatible) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  CASE pg_typeof(v)
    WHEN 'timestamp without time zone'::regtype, 'timestamp with time zone'::regtype, 'date'::regtype THEN
      RETURN tsql_storage_text(v::timestamp);
    WHEN 'numeric'::regtype THEN RETURN trim_scale(v::numeric)::text;
    WHEN 'boolean'::regtype THEN RETURN CASE WHEN v::boolean THEN '1' ELSE '0' END;
    ELSE RETURN v::text;
  END CASE;
END $$;

-- The exact decimal value of a binary float (float8 to numeric keeps only 15 digits).
CREATE OR REPLACE FUNCTION tsql_exact(d double precision) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  e int;
  m double precision;
BEGIN
  IF d = 0 THEN RETURN 0; END IF;
  IF d = 'Infinity'::float8 OR d = '-Infinity'::float8 OR d = 'NaN'::float8 THEN
    PERFORM tsql_fail('Arithmetic overflow error converting expression to data type numeric.', '22003');
  END IF;
  e := floor(log(2::numeric, abs(d)::numeric))::int - 52;
  m := abs(d) / (2::float8 ^ e);  -- a whole number below 2^54: exact
  WHILE m <> floor(m) LOOP m := m * 2; e := e - 1; END LOOP;
  IF e >= 0 THEN RETURN sign(d)::numeric * m::bigint::numeric * 2::numeric ^ e; END IF;
  RETURN sign(d)::numeric * m::bigint::numeric * (5::numeric ^ (-e)) * ('1e' || e)::numeric;
END $$;

-- ---- dates

-- Every literal form the server takes (see ParseDateText): Null when the text is none of them.
CREATE OR REPLACE FUNCTION tsql_parse_time(rest text, y int, mo int, d int) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  r text COLLATE "C" := rest;
  t text[] COLLATE "C";
  h int; mi int := 0; s int := 0; ms int := 0;
BEGIN
  IF y < 1753 OR mo < 1 OR mo > 12 OR d < 1 OR d > extract(day from (make_date(y, mo, 1) + interval '1 month - 1 day'))::int THEN
    RETURN NULL;
  END IF;
  IF r ~ '^\s*$' THEN RETURN make_timestamp(y, mo, d, 0, 0, 0); END IF;
  t := regexp_match(r, '^\s*(\d\d?)(?::(\d\d)(?::(\d\d)(?:[.:](\d{1,3})\d*)?)?)?\s*(?:([AaPp])[Mm])?\s*$');
  IF t IS NULL THEN RETURN NULL; END IF;
  h := t[1]::int;
  IF t[2] IS NOT NULL THEN mi := t[2]::int; END IF;
  IF t[3] IS NOT NULL THEN s := t[3]::int; END IF;
  IF t[4] IS NOT NULL THEN ms := rpad(t[4], 3, '0')::int; END IF;
  IF t[5] IS NOT NULL THEN
    IF h < 1 OR h > 12 THEN RETURN NULL; END IF;
    IF h = 12 THEN h := 0; END IF;
    IF upper(t[5]) = 'P' THEN h := h + 12; END IF;
  ELSIF t[2] IS NULL THEN
    RETURN NULL;  -- "7" alone is not a time
  END IF;
  IF h > 23 OR mi > 59 OR s > 59 THEN RETURN NULL; END IF;
  RETURN make_timestamp(y, mo, d, h, mi, s + ms / 1000.0);
END $$;

CREATE OR REPLACE FUNCTION tsql_month_number(word text) RETURNS int
LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT m FROM unnest(ARRAY['january','february','march','april','may','june','july','august','september',
                             'october','november','december']) WITH ORDINALITY AS x(name, m)
  WHERE length($1) >= 3 AND length($1) <= length(name) AND left(name, length($1)) = lower($1)
  ORDER BY m LIMIT 1
$$;

CREATE OR REPLACE FUNCTION tsql_parse_date(raw text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  s text COLLATE "C" := tsql_trimmed(raw);
  p text[] COLLATE "C";
  m int;
  run int;
BEGIN
  IF s = '' THEN RETURN NULL; END IF;
  IF s ~ '^[[:alpha:]]' THEN  -- Dec 1 2026, Dec 1, 2026, December 1 2026
    p := regexp_match(s, '^([[:alpha:]]+)\s*(\d\d|\d(?!\d)),?\s*(\d{4})(.*)$');
    IF p IS NULL THEN RETURN NULL; END IF;
    m := tsql_month_number(p[1]);
    IF m IS NULL THEN RETURN NULL; END IF;
    RETURN tsql_parse_time(p[4], p[3]::int, m, p[2]::int);
  END IF;
  run := length(substring(s from '^\d*'));
  IF run = 8 THEN  -- 20261210[ 07:20:15]
    p := regexp_match(s, '^(\d{4})(\d\d)(\d\d)(\s.*)?$');
    IF p IS NULL THEN RETURN NULL; END IF;
    RETURN tsql_parse_time(coalesce(p[4], ''), p[1]::int, p[2]::int, p[3]::int);
  ELSIF run = 4 THEN  -- 2026-12-10, 2026/12/10, 2026-12-10T07:20:15
    p := regexp_match(s, '^(\d{4})([-/.])(\d\d?)\2(\d\d?)(?:T(.*)|(\s.*))?$');
    IF p IS NULL THEN RETURN NULL; END IF;
    RETURN tsql_parse_time(coalesce(p[5], p[6], ''), p[1]::int, p[3]::int, p[4]::int);
  ELSIF run BETWEEN 1 AND 2 THEN
    IF substr(s, run + 1, 1) = ':' THEN RETURN tsql_parse_time(s, 1900, 1, 1); END IF;  -- a time alone
    IF substr(s, run + 1, 1) IN ('/', '-', '.') THEN  -- 12/10/2026
      p := regexp_match(s, '^(\d\d?)([-/.])(\d\d?)\2(\d{4})(\s.*)?$');
      IF p IS NULL THEN RETURN NULL; END IF;
      RETURN tsql_parse_time(coalesce(p[5], ''), p[4]::int, p[1]::int, p[3]::int);
    END IF;
    p := regexp_match(s, '^(\d\d?)\s*([[:alpha:]]+)\s*(\d{4})(.*)$');  -- 1 Dec 2026
    m := CASE WHEN p IS NULL THEN NULL ELSE tsql_month_number(p[2]) END;
    IF m IS NULL THEN
      IF s ~ '^\d\d?\s*[[:alpha:]]' AND tsql_month_number(substring(s from '^\d\d?\s*([[:alpha:]]+)')) IS NOT NULL THEN
        RETURN NULL;  -- a month name without a proper year
      END IF;
      RETURN tsql_parse_time(s, 1900, 1, 1);  -- 7AM, 7 PM
    END IF;
    RETURN tsql_parse_time(p[4], p[3]::int, m, p[1]::int);
  END IF;
  RETURN NULL;
END $$;

-- A date argument given as text: parsed, or the server's conversion failure.
CREATE OR REPLACE FUNCTION tsql_date_arg(s text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  d timestamp := tsql_parse_date(s);
BEGIN
  IF d IS NULL THEN
    PERFORM tsql_fail('Conversion failed when converting date and/or time from character string.', '22007');
  END IF;
  RETURN d;
END $$;

-- The stored form of a date column's value: '' is 1 January 1900, a text that is no date fails.
CREATE OR REPLACE FUNCTION tsql_datenorm(v text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF tsql_trimmed(v) = '' THEN RETURN timestamp '1900-01-01'; END IF;
  RETURN tsql_date_arg(v)::timestamp(3);
END $$;
CREATE OR REPLACE FUNCTION tsql_datenorm(v timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT $1::timestamp(3) $$;

-- getdate(): the program's clock. A connection whose clock is pinned (the tests, a workstation
-- whose time the program sets) says so in kavdell.now; otherwise the server's wall clock.
CREATE OR REPLACE FUNCTION getdate() RETURNS timestamp
LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('kavdell.now', true), '')::timestamp, statement_timestamp()::timestamp)::timestamp(3)
$$;

CREATE OR REPLACE FUNCTION tsql_date_part_name(p text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  s text := lower(coalesce(p, ''));
BEGIN
  IF s IN ('year', 'yy', 'yyyy') THEN RETURN 'year'; END IF;
  IF s IN ('quarter', 'qq', 'q') THEN RETURN 'quarter'; END IF;
  IF s IN ('month', 'mm', 'm') THEN RETURN 'month'; END IF;
  IF s IN ('dayofyear', 'dy', 'y') THEN RETURN 'dayofyear'; END IF;
  IF s IN ('day', 'dd', 'd') THEN RETURN 'day'; END IF;
  IF s IN ('week', 'wk', 'ww') THEN RETURN 'week'; END IF;
  IF s IN ('weekday', 'dw', 'w') THEN RETURN 'weekday'; END IF;
  IF s IN ('hour', 'hh') THEN RETURN 'hour'; END IF;
  IF s IN ('minute', 'mi', 'n') THEN RETURN 'minute'; END IF;
  IF s IN ('second', 'ss', 's') THEN RETURN 'second'; END IF;
  IF s IN ('millisecond', 'ms') THEN RETURN 'millisecond'; END IF;
  PERFORM tsql_fail('Unsupported date part', '22023');
END $$;

CREATE OR REPLACE FUNCTION tsql_datepart(part text, d timestamp) RETURNS int
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  p text;
BEGIN
  IF d IS NULL THEN RETURN NULL; END IF;
  p := tsql_date_part_name(part);
  CASE p
    WHEN 'year' THEN RETURN extract(year from d);
    WHEN 'quarter' THEN RETURN extract(quarter from d);
    WHEN 'month' THEN RETURN extract(month from d);
    WHEN 'dayofyear' THEN RETURN extract(doy from d);
    WHEN 'day' THEN RETURN extract(day from d);
    -- weeks start on Sunday; the week of 1 January is week 1
    WHEN 'week' THEN RETURN (extract(doy from d)::int + extract(dow from date_trunc('year', d))::int - 1) / 7 + 1;
    WHEN 'weekday' THEN RETURN extract(dow from d)::int + 1;  -- Sunday = 1
    WHEN 'hour' THEN RETURN extract(hour from d);
    WHEN 'minute' THEN RETURN extract(minute from d);
    WHEN 'second' THEN RETURN floor(extract(second from d));
    ELSE RETURN (extract(milliseconds from d)::int % 1000);
  END CASE;
END $$;
CREATE OR REPLACE FUNCTION tsql_datepart(part text, d text) RETURNS int
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_datepart($1, tsql_date_arg($2)) $$;

CREATE OR REPLACE FUNCTION tsql_datename(part text, d timestamp) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $2 IS NULL THEN NULL
              WHEN tsql_date_part_name($1) = 'month' THEN to_char($2, 'FMMonth')
              WHEN tsql_date_part_name($1) = 'weekday' THEN to_char($2, 'FMDay')
              ELSE tsql_datepart($1, $2)::text END
$$;
CREATE OR REPLACE FUNCTION tsql_datename(part text, d text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_datename($1, tsql_date_arg($2)) $$;

-- Whole units of `part` crossed between two moments, as the server counts them.
CREATE OR REPLACE FUNCTION tsql_datediff(part text, x timestamp, y timestamp) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  p text;
  dx date; dy date;
  ms numeric;
BEGIN
  IF x IS NULL OR y IS NULL THEN RETURN NULL; END IF;
  p := tsql_date_part_name(part);
  dx := x::date; dy := y::date;
  CASE p
    WHEN 'year' THEN RETURN extract(year from dy) - extract(year from dx);
    WHEN 'quarter' THEN
      RETURN (extract(year from dy) - extract(year from dx)) * 4 + (extract(quarter from dy) - extract(quarter from dx));
    WHEN 'month' THEN
      RETURN (extract(year from dy) - extract(year from dx)) * 12 + extract(month from dy) - extract(month from dx);
    WHEN 'day', 'dayofyear', 'weekday' THEN RETURN dy - dx;
    WHEN 'week' THEN
      RETURN ((dy - extract(dow from dy)::int) - (dx - extract(dow from dx)::int)) / 7;
    ELSE
      NULL;
  END CASE;
  ms := extract(epoch from (date_trunc(CASE p WHEN 'millisecond' THEN 'milliseconds' ELSE p END, y)
                            - date_trunc(CASE p WHEN 'millisecond' THEN 'milliseconds' ELSE p END, x))) * 1000;
  RETURN div(ms, CASE p WHEN 'hour' THEN 3600000 WHEN 'minute' THEN 60000 WHEN 'second' THEN 1000 ELSE 1 END);
END $$;
CREATE OR REPLACE FUNCTION tsql_datediff(part text, x text, y text) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_datediff($1, tsql_date_arg($2), tsql_date_arg($3)) $$;
CREATE OR REPLACE FUNCTION tsql_datediff(part text, x timestamp, y text) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_datediff($1, $2, tsql_date_arg($3)) $$;
CREATE OR REPLACE FUNCTION tsql_datediff(part text, x text, y timestamp) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_datediff($1, tsql_date_arg($2), $3) $$;

CREATE OR REPLACE FUNCTION tsql_dateadd(part text, n double precision, d timestamp) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  k bigint;
BEGIN
  IF d IS NULL OR n IS NULL THEN RETURN NULL; END IF;
  k := trunc(n)::bigint;  -- a fraction of a unit is dropped
  CASE tsql_date_part_name(part)
    WHEN 'year' THEN RETURN (d + make_interval(years => k::int))::timestamp(3);
    WHEN 'quarter' THEN RETURN (d + make_interval(months => k::int * 3))::timestamp(3);
    WHEN 'month' THEN RETURN (d + make_interval(months => k::int))::timestamp(3);
    WHEN 'week' THEN RETURN (d + make_interval(days => k::int * 7))::timestamp(3);
    WHEN 'hour' THEN RETURN (d + k * interval '1 hour')::timestamp(3);
    WHEN 'minute' THEN RETURN (d + k * interval '1 minute')::timestamp(3);
    WHEN 'second' THEN RETURN (d + k * interval '1 second')::timestamp(3);
    WHEN 'millisecond' THEN RETURN (d + k * interval '1 millisecond')::timestamp(3);
    ELSE RETURN (d + make_interval(days => k::int))::timestamp(3);
  END CASE;
END $$;
CREATE OR REPLACE FUNCTION tsql_dateadd(part text, n double precision, d text) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $2 IS NULL OR $3 IS NULL THEN NULL ELSE tsql_dateadd($1, $2, tsql_date_arg($3)) END $$;

CREATE OR REPLACE FUNCTION tsql_year(d timestamp) RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT extract(year from $1)::int $$;
CREATE OR REPLACE FUNCTION tsql_month(d timestamp) RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT extract(month from $1)::int $$;
CREATE OR REPLACE FUNCTION tsql_day(d timestamp) RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT extract(day from $1)::int $$;
-- A text that is no date gives Null here, as year() of the embedded engine does.
CREATE OR REPLACE FUNCTION tsql_year(d text) RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_year(tsql_parse_date($1)) $$;
CREATE OR REPLACE FUNCTION tsql_month(d text) RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_month(tsql_parse_date($1)) $$;
CREATE OR REPLACE FUNCTION tsql_day(d text) RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_day(tsql_parse_date($1)) $$;

-- ---- texts

CREATE OR REPLACE FUNCTION tsql_len(v anycompatible) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT length(rtrim(tsql_text($1), ' '))::bigint $$;

-- A negative count takes the whole text, a Null count none of it.
CREATE OR REPLACE FUNCTION tsql_left(v anycompatible, n int) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $1 IS NULL THEN NULL WHEN $2 < 0 THEN tsql_text($1) ELSE left(tsql_text($1), coalesce($2, 0)) END
$$;
CREATE OR REPLACE FUNCTION tsql_right(v anycompatible, n int) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $1 IS NULL THEN NULL WHEN $2 < 0 THEN tsql_text($1) ELSE right(tsql_text($1), coalesce($2, 0)) END
$$;
CREATE OR REPLACE FUNCTION tsql_upper(v text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT upper($1 COLLATE "und-x-icu") $$;
CREATE OR REPLACE FUNCTION tsql_lower(v text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT lower($1 COLLATE "und-x-icu") $$;
CREATE OR REPLACE FUNCTION tsql_space(n int) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT repeat(' ', greatest(0, coalesce($1, 0))) $$;
CREATE OR REPLACE FUNCTION tsql_replicate(v text, n int) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL THEN NULL ELSE repeat($1, greatest(0, coalesce($2, 0))) END $$;

-- Where `needle` first occurs in `hay` from `start` (1-based), case ignored; 0 when nowhere.
CREATE OR REPLACE FUNCTION tsql_charindex(needle text, hay text, start int DEFAULT NULL) RETURNS int
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  f int;
  at int;
BEGIN
  IF needle IS NULL OR hay IS NULL THEN RETURN NULL; END IF;
  f := CASE WHEN start IS NULL THEN 0 ELSE greatest(0, start - 1) END;
  IF needle = '' THEN RETURN CASE WHEN f <= length(hay) THEN f + 1 ELSE 0 END; END IF;
  at := strpos(tsql_fold(substr(hay, f + 1)) COLLATE "C", tsql_fold(needle) COLLATE "C");
  RETURN CASE WHEN at = 0 THEN 0 ELSE at + f END;
END $$;

-- str(number [, length [, decimals]]): right-aligned in `length` places, never cut.
CREATE OR REPLACE FUNCTION tsql_str(v double precision, len int DEFAULT 10, decimals int DEFAULT 0) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  s text;
  places int := greatest(coalesce(decimals, 0), 0);
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  s := to_char(round(tsql_exact(v), places), 'FM999999999999999999999999999990' || CASE WHEN places > 0 THEN '.' || repeat('0', places) ELSE '' END);
  RETURN CASE WHEN length(s) >= coalesce(len, 10) THEN s ELSE lpad(s, coalesce(len, 10)) END;
END $$;

-- ---- the numbers the program issued

-- A number the program issued, as text ("C1051PA", "PAI-0000120", "WR-0000001", "30044"): its head
-- in capitals and its number (the last run of digits, at most 18, before letters or nothing), as the
-- embedded engine's functions of the same names give them. A counter's draw finds the numbers
-- issued at or above it through an index on the two (platform/db/counter.h). Priced high: the draw
-- reads them from the index, and a plan that would work them out on every row of a table is no plan
-- for it. Not parallel safe: a draw reads tens of thousands of them at most, and workers cost more
-- to start.
CREATE OR REPLACE FUNCTION kvd_issued_parts(s text, OUT head text, OUT number bigint)
LANGUAGE plpgsql IMMUTABLE STRICT COST 1000 AS $$
DECLARE
  body text := rtrim(s COLLATE "C", ' ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz');
  digits int := length(body) - length(rtrim(body, '0123456789'));
BEGIN
  IF digits BETWEEN 1 AND 18 THEN
    head := upper(ltrim(left(body, -digits), ' '));
    number := right(body, digits)::bigint;
  END IF;
END $$;
-- (named with its schema: an index's expressions are worked out under whatever search_path the
-- session has, pg_restore's empty one too)
CREATE OR REPLACE FUNCTION kvd_issued_head(s text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT (public.kvd_issued_parts($1)).head $$;
CREATE OR REPLACE FUNCTION kvd_issued_number(s text) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT (public.kvd_issued_parts($1)).number $$;

-- ---- numbers

-- A text converted to a number the way the server converts it to a float; Null when it is none.
CREATE OR REPLACE FUNCTION tsql_float_of_text(raw text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  s text COLLATE "C" := tsql_trimmed(raw);
BEGIN
  IF s = '' THEN RETURN 0; END IF;
  IF s !~ '^[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?$' THEN RETURN NULL; END IF;
  RETURN translate(s, 'dD', 'ee')::double precision;
EXCEPTION WHEN numeric_value_out_of_range THEN
  RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION tsql_number_of_text(raw text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  d double precision := tsql_float_of_text(raw);
BEGIN
  IF d IS NULL THEN PERFORM tsql_fail('Conversion failed when converting a text value to a number.'); END IF;
  RETURN d;
END $$;

-- Money text: a sign and a currency sign in either order, thousands commas, a point; rounded to
-- four places. Null when the text has other syntax or more than fifteen whole digits.
CREATE OR REPLACE FUNCTION tsql_money_of_text(raw text) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  p text[] COLLATE "C";
  whole numeric;
  frac text COLLATE "C";
BEGIN
  p := regexp_match(tsql_trimmed(raw) COLLATE "C",
         '^(?:([+-])\s*(?:[$£¥€₱]\s*)?|[$£¥€₱]\s*(?:([+-])\s*)?)?([0-9,]*)(?:\.([0-9]*))?$');
  IF p IS NULL THEN RETURN NULL; END IF;
  whole := coalesce(nullif(replace(p[3], ',', ''), ''), '0')::numeric;
  IF whole > 1e15 THEN RETURN NULL; END IF;
  frac := coalesce(p[4], '');
  -- four places, the fifth rounds (the rest is ignored)
  whole := whole + (rpad(left(frac, 4), 4, '0')::numeric + CASE WHEN substr(frac, 5, 1) >= '5' THEN 1 ELSE 0 END) / 10000;
  RETURN CASE WHEN coalesce(p[1], p[2]) = '-' THEN -whole ELSE whole END;
END $$;

CREATE OR REPLACE FUNCTION tsql_isnumeric_text(s text) RETURNS int
LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT CASE WHEN tsql_trimmed($1) = '' THEN 0
              WHEN tsql_money_of_text($1) IS NOT NULL OR tsql_float_of_text($1) IS NOT NULL THEN 1 ELSE 0 END
$$;

CREATE OR REPLACE FUNCTION isnumeric(v anycompatible) RETURNS int
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF v IS NULL THEN RETURN 0; END IF;
  IF pg_typeof(v) IN ('text'::regtype, 'character varying'::regtype, 'character'::regtype, 'name'::regtype) THEN
    RETURN tsql_isnumeric_text(v::text);
  END IF;
  IF pg_typeof(v) IN ('timestamp without time zone'::regtype, 'timestamp with time zone'::regtype, 'date'::regtype) THEN
    RETURN 0;
  END IF;
  RETURN 1;
END $$;

-- The server's '+' where the statement could not tell texts from numbers.
CREATE OR REPLACE FUNCTION tsql_plus(x text, y text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT $1 || $2 $$;
CREATE OR REPLACE FUNCTION tsql_plus(x int, y int) RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT $1 + $2 $$;
CREATE OR REPLACE FUNCTION tsql_plus(x bigint, y bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT $1 + $2 $$;
CREATE OR REPLACE FUNCTION tsql_plus(x numeric, y numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT $1 + $2 $$;
CREATE OR REPLACE FUNCTION tsql_plus(x double precision, y double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT $1 + $2 $$;
CREATE OR REPLACE FUNCTION tsql_plus(x text, y double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_number_of_text($1) + $2 $$;
CREATE OR REPLACE FUNCTION tsql_plus(x double precision, y text) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT $1 + tsql_number_of_text($2) $$;
-- a date plus days (a fraction is part of a day)
CREATE OR REPLACE FUNCTION tsql_plus(x timestamp, y double precision) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT ($1 + round($2 * 86400000) * interval '1 millisecond')::timestamp(3) $$;

-- A date minus days, or minus a date: the difference as a date after 1 January 1900.
CREATE OR REPLACE FUNCTION tsql_minus(x timestamp, y double precision) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT ($1 - round($2 * 86400000) * interval '1 millisecond')::timestamp(3) $$;
CREATE OR REPLACE FUNCTION tsql_minus(x timestamp, y timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT (timestamp '1900-01-01' + ($1 - $2))::timestamp(3) $$;
CREATE OR REPLACE FUNCTION tsql_minus(x timestamp, y text) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_minus($1, tsql_date_arg($2)) $$;
CREATE OR REPLACE FUNCTION tsql_minus(x int, y int) RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT $1 - $2 $$;
CREATE OR REPLACE FUNCTION tsql_minus(x bigint, y bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT $1 - $2 $$;
CREATE OR REPLACE FUNCTION tsql_minus(x numeric, y numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT $1 - $2 $$;
CREATE OR REPLACE FUNCTION tsql_minus(x double precision, y double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT $1 - $2 $$;
CREATE OR REPLACE FUNCTION tsql_minus(x text, y double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_number_of_text($1) - $2 $$;

-- Division: whole numbers divide whole (cut toward zero), anything else in floating point.
-- tsql_nz is not immutable, so that a zero divisor in a statement's text fails when a row meets
-- it, not when the statement is planned.
CREATE OR REPLACE FUNCTION tsql_nz(v int) RETURNS int LANGUAGE plpgsql STABLE AS $$
BEGIN IF v = 0 THEN PERFORM tsql_fail('Divide by zero error encountered.', '22012'); END IF; RETURN v; END $$;
CREATE OR REPLACE FUNCTION tsql_nz(v bigint) RETURNS bigint LANGUAGE plpgsql STABLE AS $$
BEGIN IF v = 0 THEN PERFORM tsql_fail('Divide by zero error encountered.', '22012'); END IF; RETURN v; END $$;
CREATE OR REPLACE FUNCTION tsql_nz(v numeric) RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN IF v = 0 THEN PERFORM tsql_fail('Divide by zero error encountered.', '22012'); END IF; RETURN v; END $$;
CREATE OR REPLACE FUNCTION tsql_nz(v double precision) RETURNS double precision LANGUAGE plpgsql STABLE AS $$
BEGIN IF v = 0 THEN PERFORM tsql_fail('Divide by zero error encountered.', '22012'); END IF; RETURN v; END $$;

CREATE OR REPLACE FUNCTION tsql_div(x int, y int) RETURNS int LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL ELSE $1 / tsql_nz($2) END $$;
CREATE OR REPLACE FUNCTION tsql_div(x bigint, y bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL ELSE $1 / tsql_nz($2) END $$;
CREATE OR REPLACE FUNCTION tsql_div(x double precision, y double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL ELSE $1 / tsql_nz($2) END $$;
CREATE OR REPLACE FUNCTION tsql_div(x numeric, y numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL ELSE $1::double precision / tsql_nz($2::double precision) END
$$;
CREATE OR REPLACE FUNCTION tsql_div(x text, y double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL ELSE tsql_number_of_text($1) / tsql_nz($2) END $$;
CREATE OR REPLACE FUNCTION tsql_div(x double precision, y text) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL ELSE $1 / tsql_nz(tsql_number_of_text($2)) END $$;

-- ---- exact money and decimal arithmetic: each operand in its own places (sa, sb), the result
-- in the places of the server's result type (sr). Division cuts, as the server's does.
CREATE OR REPLACE FUNCTION tsql_dadd(a numeric, b numeric, sa int, sb int, sr int) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT round(round($1, $3) + round($2, $4), $5) $$;
CREATE OR REPLACE FUNCTION tsql_dsub(a numeric, b numeric, sa int, sb int, sr int) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT round(round($1, $3) - round($2, $4), $5) $$;
CREATE OR REPLACE FUNCTION tsql_dmul(a numeric, b numeric, sa int, sb int, sr int) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT round(round($1, $3) * round($2, $4), $5) $$;
CREATE OR REPLACE FUNCTION tsql_ddiv(a numeric, b numeric, sa int, sb int, sr int) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  x numeric := round(a, sa);
  y numeric := round(b, sb);
BEGIN
  IF x IS NULL OR y IS NULL THEN RETURN NULL; END IF;
  IF y = 0 THEN PERFORM tsql_fail('Divide by zero error encountered.', '22012'); END IF;
  RETURN round(div(x * 10::numeric ^ sr, y) / 10::numeric ^ sr, sr);
END $$;

-- Money worked out by a statement: past the money range an error, as the server's money is. The
-- check inlines; only a value past the range calls the failing function.
CREATE OR REPLACE FUNCTION tsql_money_overflow(v numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN PERFORM tsql_fail('Arithmetic overflow error converting expression to data type money.', '22003'); RETURN v; END $$;
CREATE OR REPLACE FUNCTION tsql_money(v numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN abs($1) > 922337203685477.5807 THEN tsql_money_overflow($1) ELSE $1 END $$;

-- round(value, places) of a money, decimal or whole value: half away from zero, in its own places.
CREATE OR REPLACE FUNCTION tsql_round(v numeric, places int, scale int) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $2 >= $3 THEN $1 ELSE round($1, $2) END $$;

-- round(float, places), which PostgreSQL has only for numeric: half away from zero on the value's
-- fifteen-digit decimal form (2.675 gives 2.68, as it reads), no places left of the point.
CREATE OR REPLACE FUNCTION round(v double precision, places int) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT round($1::numeric, greatest($2, 0))::double precision $$;

-- Sums and averages of money added up exactly in the value's own places; an average cuts.
CREATE OR REPLACE FUNCTION tsql_dacc(state numeric[], v numeric, scale int) RETURNS numeric[]
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $2 IS NULL THEN $1 ELSE ARRAY[coalesce($1[1], 0) + round($2, $3), coalesce($1[2], 0) + 1] END
$$;
CREATE OR REPLACE FUNCTION tsql_dsum_final(state numeric[]) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN coalesce($1[2], 0) = 0 THEN NULL ELSE $1[1] END $$;
CREATE OR REPLACE FUNCTION tsql_davg_final(state numeric[], scale int) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN coalesce($1[2], 0) = 0 THEN NULL ELSE trunc($1[1] / $1[2], $2) END
$$;
DO $$
BEGIN
  FOR s IN 0..38 LOOP
    EXECUTE format('CREATE OR REPLACE FUNCTION tsql_dacc_%1$s(state numeric[], v numeric) RETURNS numeric[] '
                   'LANGUAGE sql IMMUTABLE AS $f$ SELECT tsql_dacc($1, $2, %1$s) $f$', s);
    EXECUTE format('CREATE OR REPLACE FUNCTION tsql_davg_final_%1$s(state numeric[]) RETURNS numeric '
                   'LANGUAGE sql IMMUTABLE AS $f$ SELECT tsql_davg_final($1, %1$s) $f$', s);
    EXECUTE format('CREATE OR REPLACE AGGREGATE tsql_dsum_%1$s(numeric) (SFUNC = tsql_dacc_%1$s, STYPE = numeric[], '
                   'FINALFUNC = tsql_dsum_final, INITCOND = ''{0,0}'')', s);
    EXECUTE format('CREATE OR REPLACE AGGREGATE tsql_davg_%1$s(numeric) (SFUNC = tsql_dacc_%1$s, STYPE = numeric[], '
                   'FINALFUNC = tsql_davg_final_%1$s, INITCOND = ''{0,0}'')', s);
  END LOOP;
END $$;

-- avg() of whole numbers is a whole number, cut.
CREATE OR REPLACE FUNCTION tsql_iacc(state bigint[], v bigint) RETURNS bigint[]
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $2 IS NULL THEN $1 ELSE ARRAY[$1[1] + $2, $1[2] + 1] END $$;
CREATE OR REPLACE FUNCTION tsql_iavg_final(state bigint[]) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1[2] = 0 THEN NULL ELSE $1[1] / $1[2] END $$;
CREATE OR REPLACE AGGREGATE tsql_iavg(bigint) (SFUNC = tsql_iacc, STYPE = bigint[], FINALFUNC = tsql_iavg_final, INITCOND = '{0,0}');

-- ---- LIKE as the server's: case ignored for every letter (accents count), the classes [AP],
-- [a-c], [^A], an ESCAPE character, and the value's trailing blanks ignored.

CREATE OR REPLACE FUNCTION tsql_like_regex(pattern text, esc text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  p text[] COLLATE "C" := regexp_split_to_array(tsql_fold(pattern) COLLATE "C", '');
  n int := coalesce(array_length(p, 1), 0);
  e text COLLATE "C";
  i int := 1;
  j int;
  k int;
  stop int;
  negate boolean;
  members text COLLATE "C";
  out text COLLATE "C" := '^';
BEGIN
  IF esc IS NOT NULL THEN
    e := tsql_fold(esc);
    IF length(e) <> 1 THEN PERFORM tsql_fail('The escape character must be one character.', '22025'); END IF;
  END IF;
  WHILE i <= n LOOP
    IF e IS NOT NULL AND p[i] = e AND i < n THEN
      out := out || '\U' || lpad(to_hex(ascii(p[i + 1])), 8, '0');
      i := i + 2;
      CONTINUE;
    END IF;
    IF p[i] = '%' THEN out := out || '.*'; i := i + 1; CONTINUE; END IF;
    IF p[i] = '_' THEN out := out || '.'; i := i + 1; CONTINUE; END IF;
    IF p[i] = '[' THEN
      j := i + 1;
      IF j <= n AND p[j] = '^' THEN j := j + 1; END IF;
      IF j <= n AND p[j] = ']' THEN j := j + 1; END IF;  -- a ']' first is one of the class
      WHILE j <= n AND p[j] <> ']' LOOP j := j + 1; END LOOP;
      IF j <= n THEN
        k := i + 1;
        stop := j;  -- the closing ']'
        negate := false;
        IF p[k] = '^' AND k + 1 < stop THEN negate := true; k := k + 1; END IF;
        members := '';
        WHILE k < stop LOOP
          IF k + 2 < stop AND p[k + 1] = '-' THEN
            IF ascii(p[k]) <= ascii(p[k + 2]) THEN
              members := members || '\U' || lpad(to_hex(ascii(p[k])), 8, '0') || '-\U' || lpad(to_hex(ascii(p[k + 2])), 8, '0');
            END IF;
            k := k + 3;
          ELSE
            members := members || '\U' || lpad(to_hex(ascii(p[k])), 8, '0');
            k := k + 1;
          END IF;
        END LOOP;
        IF members = '' THEN
          out := out || CASE WHEN negate THEN '.' ELSE '[^\U00000001-\U0010ffff]' END;
        ELSE
          out := out || '[' || CASE WHEN negate THEN '^' ELSE '' END || members || ']';
        END IF;
        i := j + 1;
        CONTINUE;
      END IF;
    END IF;
    out := out || '\U' || lpad(to_hex(ascii(p[i])), 8, '0');
    i := i + 1;
  END LOOP;
  RETURN out || '$';
END $$;

-- A pattern without a class, as the server's own LIKE reads it on folded text: its wildcards are
-- the same, and a backslash is a character, not its escape.
CREATE OR REPLACE FUNCTION tsql_like_plain(pattern text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT replace(tsql_fold($1) COLLATE "C", '\', '\\') $$;
-- The match itself, in SQL that the planner writes into the statement (no call per row): the folded
-- value, or failing that the value without its trailing blanks, matches. A pattern without a class
-- is the server's own LIKE; one with a class (or an escape) is matched by its regular expression,
-- which the caller passes once for each side: the translation hands it over as a sub-select of the
-- pattern alone, which the server works out once a statement, and only once a class needs it.
CREATE OR REPLACE FUNCTION tsql_like_of(v text, pattern text, re text, re_again text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL
              WHEN strpos($2 COLLATE "C", '[') = 0
                THEN tsql_fold($1) COLLATE "C" LIKE tsql_like_plain($2) OR rtrim(tsql_fold($1), ' ') COLLATE "C" LIKE tsql_like_plain($2)
              ELSE tsql_fold($1) COLLATE "C" ~ ($3 COLLATE "C") OR rtrim(tsql_fold($1), ' ') COLLATE "C" ~ ($4 COLLATE "C") END
$$;
CREATE OR REPLACE FUNCTION tsql_like_of(v text, pattern text, esc text, re text, re_again text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $1 IS NULL OR $2 IS NULL OR $3 IS NULL THEN NULL
              ELSE tsql_fold($1) COLLATE "C" ~ ($4 COLLATE "C") OR rtrim(tsql_fold($1), ' ') COLLATE "C" ~ ($5 COLLATE "C") END
$$;
CREATE OR REPLACE FUNCTION tsql_like(v text, pattern text, esc text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_like_of($1, $2, $3, tsql_like_regex($2, $3), tsql_like_regex($2, $3)) $$;
CREATE OR REPLACE FUNCTION tsql_like(v text, pattern text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_like_of($1, $2, tsql_like_regex($2, NULL), tsql_like_regex($2, NULL)) $$;
-- (No like(pattern, value): PostgreSQL's own like(value, pattern) comes first on every search path,
-- so the translation calls tsql_like.)

-- Bounds around every value a LIKE pattern can match (see the head of this file): the folded
-- prefix up to the first wildcard, class, escape or letter beyond ASCII.
-- (In SQL the planner writes into the statement, as a prepared statement's plan works the bounds
-- out wherever the pattern is not known yet: the run of ASCII up to the first wildcard or class,
-- cut at the escape, ASCII letters lowered, trailing blanks dropped.)
CREATE OR REPLACE FUNCTION tsql_like_head(pattern text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT substring(substring($1 COLLATE "C" from '^[\x01-\x7f]*') from '^[^%_[]*') $$;
CREATE OR REPLACE FUNCTION tsql_like_cut(head text, esc text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT rtrim(lower(CASE WHEN coalesce($2, '') = '' THEN $1 ELSE split_part($1, left($2, 1), 1) END COLLATE "C"), ' ')
$$;
-- a bound that reads as a date would be compared as one
CREATE OR REPLACE FUNCTION tsql_like_undated(run text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN length($1) >= 8 AND $1 ~ '^[0-9].{0,3}[-/]' THEN left($1, 7) ELSE $1 END $$;
CREATE OR REPLACE FUNCTION tsql_like_prefix(pattern text, esc text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_like_undated(tsql_like_cut(tsql_like_head($1), $2)) $$;
CREATE OR REPLACE FUNCTION tsql_like_lo(pattern text, esc text DEFAULT NULL) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL THEN NULL ELSE tsql_like_prefix($1, $2) COLLATE "C" END $$;
CREATE OR REPLACE FUNCTION tsql_like_hi(pattern text, esc text DEFAULT NULL) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $1 IS NULL THEN NULL
              WHEN tsql_like_prefix($1, $2) = '' OR right(tsql_like_prefix($1, $2), 1) = chr(127) THEN chr(1114111) COLLATE "C"
              ELSE (left(tsql_like_prefix($1, $2), -1) || chr(ascii(right(tsql_like_prefix($1, $2), 1)) + 1)) COLLATE "C" END
$$;
-- The same slice in the texts' own case-blind order, which a text column's own index and an ORDER BY
-- on it follow: from the prefix up to the prefix followed by U+FFFF, which the ICU collations sort
-- after every other character. A search by a name's first letters then reads its matches from the
-- name's index already in name order, and a screenful of them is had without sorting them all.
CREATE OR REPLACE FUNCTION tsql_like_from(pattern text, esc text DEFAULT NULL) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL THEN NULL ELSE tsql_like_prefix($1, $2) END $$;
CREATE OR REPLACE FUNCTION tsql_like_upto(pattern text, esc text DEFAULT NULL) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1 IS NULL THEN NULL ELSE tsql_like_prefix($1, $2) || chr(65535) END $$;

-- Texts right-trimmed on their way into a table (see the head of this file): the columns the
-- trigger names, or every text column when it names none. A table's text and ntext columns are not
-- named: the server never compares them, and keeps what they were given.
CREATE OR REPLACE FUNCTION tsql_rtrim_texts() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  changed jsonb;
BEGIN
  SELECT jsonb_object_agg(key, rtrim(value #>> '{}', ' ')) INTO changed
  FROM jsonb_each(to_jsonb(NEW))
  WHERE jsonb_typeof(value) = 'string' AND right(value #>> '{}', 1) = ' ' AND (TG_NARGS = 0 OR key = ANY (TG_ARGV));
  IF changed IS NOT NULL THEN NEW := jsonb_populate_record(NEW, changed); END IF;
  RETURN NEW;
END $$;

-- ---- convert(), cast() and the conversion of a value on its way into a column. A type is
-- passed by its name as the statement wrote it ('varchar(10)', 'money', 'decimal(10,2)'); the
-- result is the converted value's text (dates in the stored form, money with four places), which
-- the translation casts to the target's own type.

CREATE OR REPLACE FUNCTION tsql_type_of(type_name text, OUT kind text, OUT len int, OUT prec int, OUT scale int)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  d text COLLATE "C" := lower(tsql_trimmed(coalesce(type_name, '')));
  name text COLLATE "C" := substring(d from '^[[:alnum:]_]*');
  a text[] COLLATE "C" := regexp_split_to_array(substring(d from '\(([^)]*)\)'), ',');
  a1 int;
  a2 int;
  a1t text COLLATE "C";
  a2t text COLLATE "C";
BEGIN
  IF a IS NOT NULL THEN
    a1t := tsql_trimmed(a[1]);
    a2t := tsql_trimmed(a[2]);
    a1 := CASE WHEN a1t ~ '^-?\d+$' THEN a1t::int ELSE -1 END;  -- varchar(max)
    a2 := CASE WHEN a2t ~ '^-?\d+$' THEN a2t::int ELSE -1 END;
  ELSE
    a1 := -1; a2 := -1;
  END IF;
  len := -1; prec := 0; scale := 0;
  IF name IN ('varchar', 'nvarchar', 'char', 'nchar', 'varbinary', 'binary') THEN kind := 'text'; len := a1;
  ELSIF name IN ('text', 'ntext') THEN kind := 'text';
  ELSIF name IN ('int', 'integer', 'smallint', 'tinyint') THEN kind := 'int';
  ELSIF name = 'bigint' THEN kind := 'bigint';
  ELSIF name = 'bit' THEN kind := 'bit';
  ELSIF name IN ('money', 'smallmoney') THEN kind := 'money'; prec := 19; scale := 4;
  ELSIF name IN ('decimal', 'numeric', 'dec') THEN
    kind := 'decimal'; prec := CASE WHEN a1 > 0 THEN a1 ELSE 18 END; scale := greatest(a2, 0);
  ELSIF name IN ('float', 'real', 'double') THEN kind := 'float';
  ELSIF name IN ('datetime', 'smalldatetime', 'date', 'datetime2') THEN kind := 'date';
  ELSE kind := 'unknown';
  END IF;
END $$;

-- The server's convert(varchar, date, style) texts; Null for a style dates do not have.
CREATE OR REPLACE FUNCTION tsql_date_style_text(d timestamp, style int) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
    WHEN $2 IN (0, 100) THEN
      to_char($1, 'Mon') || ' ' || lpad(extract(day from $1)::text, 2) || ' ' || to_char($1, 'YYYY') || ' ' ||
      lpad(to_char($1, 'FMHH12'), 2) || ':' || to_char($1, 'MI') || to_char($1, 'AM')
    WHEN $2 = 101 THEN to_char($1, 'MM/DD/YYYY')
    WHEN $2 = 103 THEN to_char($1, 'DD/MM/YYYY')
    WHEN $2 = 106 THEN to_char($1, 'DD Mon YYYY')
    WHEN $2 = 108 THEN to_char($1, 'HH24:MI:SS')
    WHEN $2 = 110 THEN to_char($1, 'MM-DD-YYYY')
    WHEN $2 = 111 THEN to_char($1, 'YYYY/MM/DD')
    WHEN $2 = 112 THEN to_char($1, 'YYYYMMDD')
    WHEN $2 = 120 THEN to_char($1, 'YYYY-MM-DD HH24:MI:SS')
    WHEN $2 = 121 THEN tsql_storage_text($1)
  END
$$;

-- A float as the server writes it: six significant digits, a three-digit exponent when needed.
CREATE OR REPLACE FUNCTION tsql_float_text(d double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  x numeric;
  e int;
  r numeric;
BEGIN
  IF d = 0 THEN RETURN '0'; END IF;
  x := tsql_exact(d);
  e := floor(log(10, abs(x)))::int;
  r := round(x, 5 - e);
  IF abs(r) >= 10::numeric ^ (e + 1) THEN e := e + 1; r := round(x, 5 - e); END IF;
  IF e < -4 OR e >= 6 THEN
    RETURN trim_scale(round(r / 10::numeric ^ e, 5))::text || 'e' || CASE WHEN e < 0 THEN '-' ELSE '+' END || lpad(abs(e)::text, 3, '0');
  END IF;
  RETURN trim_scale(r)::text;
END $$;

-- The text convert(varchar, v, style) gives (style Null: none given).
CREATE OR REPLACE FUNCTION tsql_text_of(v anycompatible, source text, style int) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  src record := tsql_type_of(source);
  t regtype := pg_typeof(v);
  d timestamp;
  s text COLLATE "C";
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF t IN ('text'::regtype, 'character varying'::regtype, 'character'::regtype) THEN
    s := v::text;
    IF src.kind = 'date' OR (src.kind = 'unknown' AND s ~ '^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$') THEN
      d := tsql_parse_date(s);
      IF d IS NOT NULL THEN
        s := tsql_date_style_text(d, coalesce(style, 0));
        IF s IS NULL THEN
          PERFORM tsql_fail(style || ' is not a valid style number when converting from datetime to a character string.');
        END IF;
      END IF;
    END IF;
    RETURN s;
  END IF;
  IF t IN ('timestamp without time zone'::regtype, 'timestamp with time zone'::regtype, 'date'::regtype) THEN
    s := tsql_date_style_text(v::timestamp, coalesce(style, 0));
    IF s IS NULL THEN
      PERFORM tsql_fail(style || ' is not a valid style number when converting from datetime to a character string.');
    END IF;
    RETURN s;
  END IF;
  IF t = 'boolean'::regtype THEN RETURN CASE WHEN v::boolean THEN '1' ELSE '0' END; END IF;
  IF src.kind = 'money' THEN RETURN round(round(v::numeric, 4), 2)::text; END IF;
  IF src.kind = 'decimal' THEN RETURN round(v::numeric, src.scale)::text; END IF;
  IF src.kind = 'float' THEN RETURN tsql_float_text(v::double precision); END IF;
  IF t IN ('integer'::regtype, 'bigint'::regtype, 'smallint'::regtype) THEN RETURN v::text; END IF;
  RETURN round(round(v::numeric, 4), 2)::text;  -- a number of unknown type: as money
END $$;

-- ConvertTo: `v` of type `source` to `target`; a text too long for a column fails when `fit` is
-- 'store' (naming table and column), and is cut otherwise.
CREATE OR REPLACE FUNCTION tsql_convert_to(v anycompatible, source text, target text, fit text, tbl text, col text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  tg record := tsql_type_of(target);
  t regtype := pg_typeof(v);
  is_text boolean := t IN ('text'::regtype, 'character varying'::regtype, 'character'::regtype);
  is_date boolean := t IN ('timestamp without time zone'::regtype, 'timestamp with time zone'::regtype, 'date'::regtype);
  txt text COLLATE "C";
  trimmed text COLLATE "C";
  word text;
  n numeric;
  d double precision;
  used int;
  ts timestamp;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF is_text THEN txt := v::text; trimmed := tsql_trimmed(txt); END IF;
  CASE tg.kind
  WHEN 'text' THEN
    txt := tsql_text_of(v, source, NULL);
    IF tg.len >= 0 AND length(txt) > tg.len THEN
      used := length(rtrim(txt, ' '));  -- trailing blanks go quietly
      IF used > tg.len AND fit = 'store' THEN
        IF tbl IS NOT NULL THEN
          PERFORM tsql_fail(format('String or binary data would be truncated in table ''%s'', column ''%s''. Truncated value: ''%s''.',
                                   regexp_replace(tbl COLLATE "C", '^(.+?)__', '\1.dbo.'), col, left(txt, tg.len)), '22001');
        END IF;
        PERFORM tsql_fail('String or binary data would be truncated.', '22001');
      END IF;
      txt := left(txt, tg.len);
    END IF;
    RETURN txt;
  WHEN 'int', 'bigint', 'bit' THEN
    word := tg.kind;
    IF is_text THEN
      IF word = 'bit' AND lower(tsql_trimmed(txt)) = 'true' THEN RETURN '1'; END IF;
      IF word = 'bit' AND lower(tsql_trimmed(txt)) = 'false' THEN RETURN '0'; END IF;
      IF tsql_trimmed(txt) = '' THEN n := 0;
      ELSIF trimmed !~ '^[+-]?\d+$' THEN
        PERFORM tsql_fail(format('Conversion failed when converting the varchar value ''%s'' to data type %s.', txt, word));
      ELSE
        n := tsql_trimmed(txt)::numeric;
        IF n > 9223372036854775807 OR n < -9223372036854775808 THEN
          IF word = 'bit' THEN RETURN '1'; END IF;
          PERFORM tsql_fail(format('The conversion of the varchar value ''%s'' overflowed an %s column.', txt, word), '22003');
        END IF;
      END IF;
    ELSIF is_date THEN
      PERFORM tsql_fail(format('Explicit conversion from data type datetime to %s is not allowed.', word));
    ELSE
      IF t = 'boolean'::regtype THEN n := CASE WHEN v::boolean THEN 1 ELSE 0 END; ELSE n := v::numeric; END IF;
      IF word = 'bit' THEN RETURN CASE WHEN n <> 0 THEN '1' ELSE '0' END; END IF;
      IF t = 'double precision'::regtype AND abs(n) >= 9.2e18 THEN
        PERFORM tsql_fail(format('Arithmetic overflow error converting expression to data type %s.', word), '22003');
      END IF;
      n := trunc(n);
    END IF;
    IF word = 'bit' THEN RETURN CASE WHEN n <> 0 THEN '1' ELSE '0' END; END IF;
    IF word = 'int' AND (n > 2147483647 OR n < -2147483648) THEN
      IF is_text THEN PERFORM tsql_fail(format('The conversion of the varchar value ''%s'' overflowed an int column.', txt), '22003'); END IF;
      PERFORM tsql_fail('Arithmetic overflow error converting expression to data type int.', '22003');
    END IF;
    RETURN n::bigint::text;
  WHEN 'money' THEN
    IF is_text THEN
      n := tsql_money_of_text(txt);
      IF n IS NULL THEN
        PERFORM tsql_fail(format('Cannot convert a char value to money. The char value has incorrect syntax. (value ''%s'')', txt));
      END IF;
      RETURN round(n, 4)::text;
    END IF;
    IF is_date THEN PERFORM tsql_fail('Explicit conversion from data type datetime to money is not allowed.'); END IF;
    IF t = 'boolean'::regtype THEN n := CASE WHEN v::boolean THEN 1 ELSE 0 END; ELSE n := v::numeric; END IF;
    IF abs(n) > 922337203685477.5807 THEN
      PERFORM tsql_fail('Arithmetic overflow error converting expression to data type money.', '22003');
    END IF;
    RETURN round(n, 4)::text;
  WHEN 'decimal' THEN
    IF is_text THEN
      IF trimmed !~ '^[+-]?(\d+\.?\d*|\.\d+)$' OR length(trimmed) > 60 THEN
        PERFORM tsql_fail(format('Error converting data type varchar to numeric. (value ''%s'')', txt));
      END IF;
      n := round(tsql_trimmed(txt)::numeric, tg.scale);
    ELSE
      n := round(v::numeric, tg.scale);
    END IF;
    IF abs(n) * 10::numeric ^ tg.scale >= 10::numeric ^ tg.prec THEN
      PERFORM tsql_fail(format('Arithmetic overflow error converting %s to data type numeric. (value ''%s'')',
                               CASE WHEN is_text THEN 'varchar' ELSE 'expression' END,
                               CASE WHEN is_text THEN txt ELSE tsql_text(v) END), '22003');
    END IF;
    RETURN n::text;
  WHEN 'float' THEN
    IF is_text THEN
      d := tsql_float_of_text(txt);
      IF d IS NULL THEN PERFORM tsql_fail(format('Error converting data type varchar to float. (value ''%s'')', txt)); END IF;
      RETURN d::text;
    END IF;
    RETURN v::double precision::text;
  WHEN 'date' THEN
    IF is_text THEN
      IF tsql_trimmed(txt) = '' THEN RETURN tsql_storage_text(timestamp '1900-01-01'); END IF;
      ts := tsql_parse_date(txt);
      IF ts IS NULL THEN
        PERFORM tsql_fail(format('Conversion failed when converting date and/or time from character string. (value ''%s'')', txt), '22007');
      END IF;
      RETURN tsql_storage_text(ts);
    END IF;
    IF is_date THEN RETURN tsql_storage_text(v::timestamp); END IF;
    -- a number is days since 1 January 1900
    RETURN tsql_storage_text(timestamp '1900-01-01' + round(v::numeric * 86400000) * interval '1 millisecond');
  ELSE
    RETURN tsql_text(v);
  END CASE;
END $$;

-- tsql_convert(type, value, style, source type): convert() and cast().
CREATE OR REPLACE FUNCTION tsql_convert(type_name text, v anycompatible, style int, source text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  tg record := tsql_type_of(type_name);
  s text COLLATE "C";
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF tg.kind = 'text' THEN
    s := tsql_text_of(v, source, style);
    IF strpos(type_name COLLATE "C", '(') = 0 THEN RETURN left(s, 30); END IF;
    RETURN CASE WHEN tg.len >= 0 THEN left(s, tg.len) ELSE s END;
  END IF;
  IF tg.kind = 'unknown' THEN PERFORM tsql_fail(format('Type %s is not a defined system type.', type_name), '42704'); END IF;
  RETURN tsql_convert_to(v, source, type_name, 'cut', NULL, NULL);
END $$;

-- tsql_store(value, column type, source type, table, column): a value on its way into a column.
CREATE OR REPLACE FUNCTION tsql_store(v anycompatible, column_type text, source text, tbl text, col text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_convert_to($1, $3, $2, 'store', $4, $5) $$;

-- ---- the hospital's own scalar functions

-- The patient's name as "LAST, FIRST MIDDLE", registered or walk-in; Null when there is none.
CREATE OR REPLACE FUNCTION patient_data.fn_getpatientname(hosp_num text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  r record;
BEGIN
  SELECT lastname, firstname, middlename INTO r FROM (
    SELECT lastname, firstname, middlename FROM patient_data.tbmaster WHERE hospnum = tsql_trimmed(hosp_num)
    UNION ALL
    SELECT lastname, firstname, middlename FROM patient_data.tbcashpatient WHERE hospnum = tsql_trimmed(hosp_num)) x
  LIMIT 1;
  IF NOT FOUND THEN RETURN NULL; END IF;
  RETURN tsql_trimmed(coalesce(r.lastname, '') || ', ' || coalesce(r.firstname, '') || ' ' || coalesce(r.middlename, ''));
END $$;

-- The age beside a birth date: whole years ("45"); under a year the months ("7 MOS"), under a
-- month the days ("12 DAYS"). Null when either is not a date.
-- The age in words of whole months between two days (Null when either is Null).
CREATE OR REPLACE FUNCTION tsql_age_months(b date, t date) RETURNS int
LANGUAGE sql IMMUTABLE AS $$
  SELECT (extract(year from $2) - extract(year from $1))::int * 12 + (extract(month from $2) - extract(month from $1))::int
         - CASE WHEN extract(day from $2) < extract(day from $1) THEN 1 ELSE 0 END
$$;
CREATE OR REPLACE FUNCTION tsql_age_text(b date, t date) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL
              WHEN tsql_age_months($1, $2) >= 12 THEN (tsql_age_months($1, $2) / 12)::text
              WHEN tsql_age_months($1, $2) >= 1 THEN tsql_age_months($1, $2)::text || ' MOS'
              ELSE greatest(0, $2 - $1)::text || ' DAYS' END
$$;
-- (Texts are parsed; two dates, below, need not be. One function of any two types beside them
-- would leave two literals without a choice.)
DROP FUNCTION IF EXISTS clinical_area.fn_computeage(anycompatible, anycompatible);
CREATE OR REPLACE FUNCTION clinical_area.fn_computeage(born text, as_of text) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT tsql_age_text(tsql_parse_date(tsql_trimmed(coalesce($1, '')))::date, tsql_parse_date(tsql_trimmed(coalesce($2, '')))::date)
$$;
-- Two dates (a birth date column and getdate(), as the lists ask) need no parsing: an SQL function
-- the planner writes into the statement, where the one above costs a call and two parses a row.
CREATE OR REPLACE FUNCTION clinical_area.fn_computeage(born timestamp, as_of timestamp) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT tsql_age_text($1::date, $2::date) $$;

-- 'Y' when the admission's or visit's account is an HMO company, else 'N'.
CREATE OR REPLACE FUNCTION clinical_area.fn_ishmo(id_num text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  hmo text;
BEGIN
  SELECT h INTO hmo FROM (
    SELECT coalesce(c.hmo, 'N') AS h FROM patient_data.tbpatient p
      JOIN build_file.tbcocompany c ON p.accountnum = c.accountnum WHERE p.idnum = tsql_trimmed(id_num)
    UNION ALL
    SELECT coalesce(c.hmo, 'N') FROM patient_data.tboutpatient p
      JOIN build_file.tbcocompany c ON p.accountnum = c.accountnum WHERE p.idnum = tsql_trimmed(id_num)) x
  LIMIT 1;
  RETURN CASE WHEN upper(tsql_trimmed(coalesce(hmo, ''))) = 'Y' THEN 'Y' ELSE 'N' END;
END $$;

-- The workstation's name, which each connection sets (SET kavdell.workstation) when it opens.
CREATE OR REPLACE FUNCTION clinical_area.fn_workstationid() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT left(coalesce(nullif(current_setting('kavdell.workstation', true), ''), current_setting('application_name')), 64)
$$;
