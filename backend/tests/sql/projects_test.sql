-- Who may read and write projects and their members.
begin;
\ir harness.sql
\ir fixture.sql

select pg_temp.matrix('read the organisation project',
  $$select * from public.projects where id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('read the personal project',
  $$select * from public.projects where id = '10000000-0000-4000-8000-000000000002'$$,
  'owner=1 org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('rename',
  $$update public.projects set name = 'Nuovo nome' where id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=0 editor=1 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('set the client to another of the organisation''s',
  $$update public.projects set client_id = null where id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=0 editor=1 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('set a client of another organisation',
  $$update public.projects set client_id = '30000000-0000-4000-8000-000000000002' where id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=!P0001/FORBIDDEN: org-admin=!P0001/FORBIDDEN: org-member=0 editor=!P0001/FORBIDDEN: viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('write the bundle directly',
  $$update public.projects set project_bundle = '{}' where id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('write the revision directly',
  $$update public.projects set cloud_revision = 9 where id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('hand the project to someone else',
  $$update public.projects set owner_id = '00000000-0000-4000-8000-0000000000a7' where id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('move the project to another organisation',
  $$update public.projects set organization_id = null where id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('create a personal project of one''s own',
  $$insert into public.projects (id, name) values (gen_random_uuid(), 'Mio')$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=1 anonymous=!42501');
select pg_temp.matrix('create a project in the organisation',
  $$insert into public.projects (id, name, organization_id) values (gen_random_uuid(), 'Mio', '20000000-0000-4000-8000-000000000001')$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('create a project for someone else',
  $$insert into public.projects (id, owner_id, name) values (gen_random_uuid(), '00000000-0000-4000-8000-0000000000a5', 'Tuo')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=1 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('create a project at a later revision',
  $$insert into public.projects (id, name, cloud_revision) values (gen_random_uuid(), 'Mio', 7)$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('delete the organisation project',
  $$delete from public.projects where id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');

select pg_temp.matrix('list the project''s members',
  $$select * from public.project_members where project_id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=3 org-admin=3 org-member=3 editor=3 viewer=3 technician=3 stranger=0 anonymous=!42501');
select pg_temp.matrix('share with an organisation member',
  $$insert into public.project_members (project_id, user_id, role) values ('10000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-0000000000a3', 'viewer')$$,
  'owner=1 org-admin=1 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('share with someone outside the organisation',
  $$insert into public.project_members (project_id, user_id, role) values ('10000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-0000000000a7', 'viewer')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('share as a second owner',
  $$insert into public.project_members (project_id, user_id, role) values ('10000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-0000000000a3', 'owner')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('share a personal project',
  $$insert into public.project_members (project_id, user_id, role) values ('10000000-0000-4000-8000-000000000002', '00000000-0000-4000-8000-0000000000a3', 'viewer')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('promote the viewer',
  $$update public.project_members set role = 'editor' where user_id = '00000000-0000-4000-8000-0000000000a5'$$,
  'owner=1 org-admin=1 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('remove the technician',
  $$delete from public.project_members where user_id = '00000000-0000-4000-8000-0000000000a6'$$,
  'owner=1 org-admin=1 org-member=0 editor=0 viewer=0 technician=1 stranger=0 anonymous=!42501');

select pg_temp.check('newcomer', 'create a project before accepting the terms',
  $$insert into public.projects (id, name) values (gen_random_uuid(), 'Mio')$$,
  '!P0001/UNSUPPORTED_SCHEMA: TERMS_REQUIRED — ');

-- Leaving the organisation ends the individual shares of its projects.
create function pg_temp.shares_after_leaving() returns bigint language plpgsql as $$
begin
  delete from public.organization_members where user_id = '00000000-0000-4000-8000-0000000000a4';
  return (select count(*) from public.project_members where user_id = '00000000-0000-4000-8000-0000000000a4');
end
$$;
insert into pg_temp.results (label, ok, detail)
select 'shares end with the organisation membership', n = 0, 'shares left: ' || n from pg_temp.shares_after_leaving() n;

select pg_temp.report('projects');
rollback;
