-- Change proposals, per caller: who reads, proposes and resolves them, and what stays fixed.
begin;
\ir harness.sql
\ir fixture.sql

-- P has one pending proposal of the technician's and one the owner already approved.
insert into public.project_change_proposals (id, project_id, proposed_by, category, target_id, summary, changes) values
  ('50000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-0000000000a6',
   'commissioning', 'c1', 'Cavo C1: stato posa "Da posare" → "Posato"', '{"installStatus": {"from": "", "to": "installed"}}'),
  ('50000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-0000000000a6',
   'racks', 'd1', 'Mixer: da "Non in rack" a "Rack A · U5"', '{}');
update public.project_change_proposals set status = 'approved', resolved_by = '00000000-0000-4000-8000-0000000000a1'
where id = '50000000-0000-4000-8000-000000000002';

select pg_temp.matrix('read the proposals',
  $$select * from public.project_change_proposals where project_id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=2 org-admin=2 org-member=2 editor=2 viewer=2 technician=2 stranger=0 anonymous=!42501');

select pg_temp.matrix('propose as oneself',
  $$insert into public.project_change_proposals (project_id, proposed_by, category, target_id, summary, changes, note)
    values ('10000000-0000-4000-8000-000000000001', auth.uid(), 'commissioning', 'c2', 'Cavo C2', '{}', 'in cantiere')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=1 stranger=!42501 anonymous=!42501');

-- Refused for everyone, the technician included.
select pg_temp.matrix('refused: ' || t.label, t.statement,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501')
from (values
  ('propose in another''s name',
   $$insert into public.project_change_proposals (project_id, proposed_by, category, target_id, summary)
     values ('10000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-0000000000a4', 'commissioning', 'c2', 'x')$$),
  ('propose an approved proposal',
   $$insert into public.project_change_proposals (project_id, proposed_by, status, category, target_id, summary)
     values ('10000000-0000-4000-8000-000000000001', auth.uid(), 'approved', 'commissioning', 'c2', 'x')$$),
  ('propose already resolved',
   $$insert into public.project_change_proposals (project_id, proposed_by, category, target_id, summary, resolved_by)
     values ('10000000-0000-4000-8000-000000000001', auth.uid(), 'commissioning', 'c2', 'x', auth.uid())$$),
  ('propose on a project not shared with one',
   $$insert into public.project_change_proposals (project_id, proposed_by, category, target_id, summary)
     values ('10000000-0000-4000-8000-000000000002', auth.uid(), 'commissioning', 'c2', 'x')$$),
  ('rewrite the summary', $$update public.project_change_proposals set summary = 'x'$$),
  ('rewrite the changes', $$update public.project_change_proposals set changes = '{}'$$),
  ('rewrite the category', $$update public.project_change_proposals set category = 'racks'$$),
  ('move to another project', $$update public.project_change_proposals set project_id = '10000000-0000-4000-8000-000000000002'$$),
  ('rewrite the proposer', $$update public.project_change_proposals set proposed_by = auth.uid()$$),
  ('delete', $$delete from public.project_change_proposals$$)
) as t (label, statement);

select pg_temp.matrix('resolve the pending proposal',
  $$update public.project_change_proposals set status = 'approved', resolved_by = auth.uid(), resolved_at = now(), resolution_note = null
    where id = '50000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=0 editor=1 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('reject the pending proposal',
  $$update public.project_change_proposals set status = 'rejected', resolved_by = auth.uid(), resolution_note = 'no'
    where id = '50000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=0 editor=1 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('resolve the resolved proposal again',
  $$update public.project_change_proposals set status = 'rejected', resolved_by = auth.uid()
    where id = '50000000-0000-4000-8000-000000000002'$$,
  'owner=0 org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('set the resolved proposal back to pending',
  $$update public.project_change_proposals set status = 'pending', resolved_by = null
    where id = '50000000-0000-4000-8000-000000000002'$$,
  'owner=0 org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('leave the pending proposal pending',
  $$update public.project_change_proposals set status = 'pending', resolved_by = auth.uid()
    where id = '50000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=0 editor=!42501 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('resolve in another''s name',
  $$update public.project_change_proposals set status = 'approved', resolved_by = '00000000-0000-4000-8000-0000000000a5'
    where id = '50000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=0 editor=!42501 viewer=0 technician=0 stranger=0 anonymous=!42501');

-- The server's clock stamps both times, whatever the page sent.
create function pg_temp.server_times() returns text language plpgsql as $$
declare
  v_created timestamptz;
  v_resolved timestamptz;
  v_problems text := '';
begin
  perform pg_temp.act_as('technician');
  insert into public.project_change_proposals (project_id, proposed_by, category, target_id, summary)
  values ('10000000-0000-4000-8000-000000000001', auth.uid(), 'commissioning', 'c3', 'x')
  returning created_at into v_created;
  reset role;
  perform pg_temp.act_as('editor');
  update public.project_change_proposals set status = 'approved', resolved_by = auth.uid(), resolved_at = '2001-01-01T00:00:00Z'
  where id = '50000000-0000-4000-8000-000000000001'
  returning resolved_at into v_resolved;
  reset role;
  if v_created is distinct from now() then v_problems := v_problems || ' created_at ' || coalesce(v_created::text, 'null'); end if;
  if v_resolved is distinct from now() then v_problems := v_problems || ' resolved_at ' || coalesce(v_resolved::text, 'null'); end if;
  return v_problems;
end
$$;
insert into pg_temp.results (label, ok, detail)
select 'the server''s times', p = '', 'problems:' || p from pg_temp.server_times() p;

-- New terms: the technician may not propose before accepting them.
insert into public.legal_documents (document, version, content_sha256, published_at)
values ('terms', 'proposals-next', repeat('b', 64), now() + interval '1 second');
select pg_temp.check('technician', 'propose before accepting new terms',
  $$insert into public.project_change_proposals (project_id, proposed_by, category, target_id, summary)
    values ('10000000-0000-4000-8000-000000000001', auth.uid(), 'commissioning', 'c2', 'x')$$,
  '!P0001/UNSUPPORTED_SCHEMA: TERMS_REQUIRED — ');
select pg_temp.check('editor', 'resolve before accepting new terms',
  $$update public.project_change_proposals set status = 'approved', resolved_by = auth.uid() where target_id = 'c3'$$,
  '!P0001/UNSUPPORTED_SCHEMA: TERMS_REQUIRED — ');

select pg_temp.report('proposals');
rollback;
