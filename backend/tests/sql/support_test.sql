-- Support reports, per caller: sending, sending again, the limits, reading and writing directly.
begin;
\ir harness.sql
\ir fixture.sql

-- Sends one report twice with the same client key; one row when the second answer is the first's.
create function pg_temp.send_twice(p_key text) returns table (same boolean) language plpgsql as $$
declare
  v_first record;
  v_second record;
begin
  select * into v_first from public.submit_support_report(p_key, 'problem', ' Si blocca ', '{"description": " Aprendo il rack ", "steps": "1. Apri"}', '{"appVersion": "1.2.4"}');
  select * into v_second from public.submit_support_report(p_key, 'problem', 'Altro titolo', '{"description": "altro"}', null);
  if v_first.status = 'created' and v_second.status = 'exists' and v_first.reference = v_second.reference
     and v_first.created_at = v_second.created_at and v_first.reference ~ '^ZS-[0-9A-F]{10}$' then
    return query select true;
  end if;
end
$$;

grant execute on function pg_temp.send_twice(text) to anon, authenticated;

-- A report of the owner's, as if sent earlier.
insert into public.support_reports (reference, user_id, client_key, category, title, body)
values ('ZS-FIXTURE01', '00000000-0000-4000-8000-0000000000a1', gen_random_uuid(), 'help', 'Aiuto', '{"description": "d"}');

select pg_temp.matrix('send a report',
  $$select * from public.submit_support_report(gen_random_uuid()::text, 'help', 'Come si fa?', '{"description": "Vorrei sapere"}') where status = 'created'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=1 anonymous=!42501');
select pg_temp.matrix('send the same report twice',
  $$select * from pg_temp.send_twice(gen_random_uuid()::text) where same$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=1 anonymous=!42501');
select pg_temp.matrix('read the reports',
  $$select * from public.support_reports$$,
  'owner=1 org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('write a report directly',
  $$insert into public.support_reports (reference, user_id, client_key, category, title, body) values ('ZS-X', auth.uid(), gen_random_uuid(), 'help', 't', '{}')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('change one''s report',
  $$update public.support_reports set title = 'altro'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');

-- Limits, as the owner.
select pg_temp.check('owner', 'a title of 161 characters', $$select * from public.submit_support_report(gen_random_uuid()::text, 'help', repeat('t', 161), '{"description": "d"}')$$, '!22023/');
select pg_temp.check('owner', 'a title of 160 characters', $$select * from public.submit_support_report(gen_random_uuid()::text, 'help', repeat('t', 160), '{"description": "d"}')$$, '1');
select pg_temp.check('owner', 'an unknown category', $$select * from public.submit_support_report(gen_random_uuid()::text, 'bug', 't', '{"description": "d"}')$$, '!22023/');
select pg_temp.check('owner', 'a client key that is not an identifier', $$select * from public.submit_support_report('key', 'help', 't', '{"description": "d"}')$$, '!22023/');
select pg_temp.check('owner', 'no description', $$select * from public.submit_support_report(gen_random_uuid()::text, 'help', 't', '{"description": "  "}')$$, '!22023/');
select pg_temp.check('owner', 'steps in a help request', $$select * from public.submit_support_report(gen_random_uuid()::text, 'help', 't', '{"description": "d", "steps": "1"}')$$, '!22023/');
select pg_temp.check('owner', 'a text of 8001 characters', $$select * from public.submit_support_report(gen_random_uuid()::text, 'problem', 't', jsonb_build_object('description', 'd', 'actual', repeat('a', 8001)))$$, '!22023/');
select pg_temp.check('owner', 'diagnostics over 16000 characters', $$select * from public.submit_support_report(gen_random_uuid()::text, 'help', 't', '{"description": "d"}', jsonb_build_object('x', repeat('y', 16000)))$$, '!P0001/TOO_LARGE:');
select pg_temp.check('newcomer', 'send before accepting the terms', $$select * from public.submit_support_report(gen_random_uuid()::text, 'help', 't', '{"description": "d"}')$$, '!P0001/UNSUPPORTED_SCHEMA: TERMS_REQUIRED — ');

-- Ten new reports within the hour: the eleventh is refused, a resend of one of them is not.
insert into public.support_reports (reference, user_id, client_key, category, title, body)
select 'ZS-LIMIT' || n, '00000000-0000-4000-8000-0000000000a7', ('00000000-0000-4000-9000-' || lpad(n::text, 12, '0'))::uuid, 'help', 't', '{"description": "d"}'
from generate_series(1, 10) n;
select pg_temp.check('stranger', 'an eleventh report within the hour', $$select * from public.submit_support_report(gen_random_uuid()::text, 'help', 't', '{"description": "d"}')$$, '!P0001/RATE_LIMIT:');
select pg_temp.check('stranger', 'a resend past the limit', $$select * from public.submit_support_report('00000000-0000-4000-9000-000000000003', 'help', 't', '{"description": "d"}') where reference = 'ZS-LIMIT3' and status = 'exists'$$, '1');

select pg_temp.report('support reports');
rollback;
