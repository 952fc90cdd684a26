-- Per-role checks inside the caller's transaction. Each case runs in a sub-transaction as one
-- role with its claims, records what happened and is rolled back, so cases never see each
-- other's writes. Everything here lives in pg_temp and ends with the session.
\set QUIET on
\o /dev/null
set client_min_messages = warning;

create temp table who (name text primary key, id uuid);
create temp table results (n serial, label text, ok boolean, detail text);

-- The eight callers every matrix must answer for.
create function pg_temp.roles() returns text[] language sql immutable as $$
  select array['owner', 'org-admin', 'org-member', 'editor', 'viewer', 'technician', 'stranger', 'anonymous']
$$;

create function pg_temp.act_as(p_name text) returns void language plpgsql as $$
declare
  v_id uuid;
begin
  if p_name = 'anonymous' then
    perform set_config('request.jwt.claims', '{"role":"anon"}', true);
    perform set_config('role', 'anon', true);
    return;
  end if;
  select w.id into strict v_id from pg_temp.who w where w.name = p_name;
  perform set_config('request.jwt.claims', json_build_object('sub', v_id, 'role', 'authenticated')::text, true);
  perform set_config('role', 'authenticated', true);
end
$$;

-- Runs p_sql as p_who and compares with p_expect: a row count ("2"), or a refusal
-- ("!42501", or "!P0001/FORBIDDEN:" for a SQLSTATE and the start of the message).
create function pg_temp.check(p_who text, p_label text, p_sql text, p_expect text) returns void
language plpgsql as $$
declare
  v_rows bigint;
  v_state text;
  v_message text;
  v_outcome text;
  v_ok boolean;
begin
  begin
    perform pg_temp.act_as(p_who);
    execute p_sql;
    get diagnostics v_rows = row_count;
    v_outcome := v_rows::text;
    raise exception using errcode = 'ZT001';
  exception
    when sqlstate 'ZT001' then null;
    when others then
      get stacked diagnostics v_state = returned_sqlstate, v_message = message_text;
      v_outcome := '!' || v_state || '/' || v_message;
  end;
  -- The sub-transaction's end took the role back to the administrator.
  if left(p_expect, 1) = '!' then
    v_ok := v_outcome like replace(replace(p_expect, '%', '\%'), '_', '\_') || '%';
  else
    v_ok := v_outcome = p_expect;
  end if;
  insert into pg_temp.results (label, ok, detail)
  values (p_label || ' as ' || p_who, v_ok, 'expected ' || p_expect || ', got ' || v_outcome);
end
$$;

-- One statement for all eight callers: 'owner=1 org-admin=1 … anonymous=!42501'.
create function pg_temp.matrix(p_label text, p_sql text, p_expect text) returns void
language plpgsql as $$
declare
  v_pair text;
  v_seen text[] := '{}';
begin
  foreach v_pair in array regexp_split_to_array(btrim(p_expect), '\s+') loop
    perform pg_temp.check(split_part(v_pair, '=', 1), p_label, p_sql, substr(v_pair, strpos(v_pair, '=') + 1));
    v_seen := v_seen || split_part(v_pair, '=', 1);
  end loop;
  if not (v_seen @> pg_temp.roles() and pg_temp.roles() @> v_seen) then
    raise exception 'matrix "%" must name exactly the eight callers, named %', p_label, v_seen;
  end if;
end
$$;

create function pg_temp.report(p_suite text) returns void language plpgsql as $$
declare
  r record;
  v_failed int;
  v_total int;
begin
  select count(*) filter (where not ok), count(*) into v_failed, v_total from pg_temp.results;
  for r in select * from pg_temp.results where not ok order by n loop
    raise warning 'FAIL %: %', r.label, r.detail;
  end loop;
  if v_failed > 0 then
    raise exception '%: % of % cases failed', p_suite, v_failed, v_total;
  end if;
  raise warning '%: % cases passed', p_suite, v_total;
end
$$;
