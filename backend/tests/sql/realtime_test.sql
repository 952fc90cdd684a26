-- Who may join which realtime topic: realtime.can_join, which the server asks under the caller's
-- identity at each join and token change (the delivery of events is the client suite's).
begin;
\ir harness.sql
\ir fixture.sql

select pg_temp.matrix('join the events topic of the organisation project',
  $$select 1 where realtime.can_join('project-events:10000000-0000-4000-8000-000000000001')$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=0');
select pg_temp.matrix('join the presence topic of the organisation project',
  $$select 1 where realtime.can_join('project-presence:10000000-0000-4000-8000-000000000001')$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=0');
select pg_temp.matrix('join the topics of the personal project',
  $$select 1 where realtime.can_join('project-events:10000000-0000-4000-8000-000000000002')
    or realtime.can_join('project-presence:10000000-0000-4000-8000-000000000002')$$,
  'owner=1 org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=0');
-- Names that are no topic: another kind, another project's table, a malformed or upper-case id,
-- text after the id, the client's own "realtime:" prefix, nothing.
select pg_temp.matrix('join a name that is no topic',
  $$select 1 where realtime.can_join('project-chat:10000000-0000-4000-8000-000000000001')
    or realtime.can_join('project-events:10000000-0000-4000-8000-00000000001')
    or realtime.can_join('project-events:10000000-0000-4000-8000-000000000001x')
    or realtime.can_join('project-events:10000000-0000-4000-8000-00000000000G')
    or realtime.can_join('project-events:10000000-0000-4000-8000-00000000000A')
    or realtime.can_join('realtime:project-events:10000000-0000-4000-8000-000000000001')
    or realtime.can_join('project-events:')
    or realtime.can_join('')
    or coalesce(realtime.can_join(null), false)$$,
  'owner=0 org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=0');
select pg_temp.matrix('join the topics of a project that does not exist',
  $$select 1 where realtime.can_join('project-events:10000000-0000-4000-8000-0000000000ff')$$,
  'owner=0 org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=0');
-- The per-account check of an event: the table's own policy under each account's claims, for the
-- server (which runs it as `authenticated`); the answer depends on the claims given, in order.
create temp table claims as
select array_agg(json_build_object('sub', w.id, 'role', 'authenticated')::text order by w.name) as list,
       string_agg(case when w.name in ('stranger', 'newcomer') then 'f' else 't' end, ',' order by w.name) as expected
from pg_temp.who w;
grant select on claims to authenticated, anon;
select pg_temp.matrix('check the fixture event for every account at once',
  $$select 1 from claims c, public.project_change_events e
    where e.project_id = '10000000-0000-4000-8000-000000000001'
      and realtime.event_visible_to(e.id, c.list)::text = '{' || c.expected || '}'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');

select pg_temp.report('realtime_test');
rollback;
