-- Who may read and write organisations, their members and their clients.
begin;
\ir harness.sql
\ir fixture.sql

select pg_temp.matrix('read the organisation',
  $$select * from public.organizations where id = '20000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('edit the profile',
  $$update public.organizations set name = 'Studio 2', vat_number = 'IT123' where id = '20000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('rewrite who created it',
  $$update public.organizations set created_by = null where id = '20000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('insert an organisation directly',
  $$insert into public.organizations (name) values ('Altra')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('create one through the procedure',
  $$select * from public.create_organization('Nuova')$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=1 anonymous=!42501');
select pg_temp.matrix('delete the organisation',
  $$delete from public.organizations where id = '20000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');

select pg_temp.matrix('list the members',
  $$select * from public.organization_members where organization_id = '20000000-0000-4000-8000-000000000001'$$,
  'owner=6 org-admin=6 org-member=6 editor=6 viewer=6 technician=6 stranger=0 anonymous=!42501');
select pg_temp.matrix('add a member',
  $$insert into public.organization_members (organization_id, user_id, role) values ('20000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-0000000000a8', 'member')$$,
  'owner=1 org-admin=1 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('add an owner',
  $$insert into public.organization_members (organization_id, user_id, role) values ('20000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-0000000000a8', 'owner')$$,
  'owner=1 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('make a member admin',
  $$update public.organization_members set role = 'admin' where user_id = '00000000-0000-4000-8000-0000000000a3'$$,
  'owner=1 org-admin=1 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('make a member owner',
  $$update public.organization_members set role = 'owner' where user_id = '00000000-0000-4000-8000-0000000000a3'$$,
  'owner=1 org-admin=!42501 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('demote the only owner',
  $$update public.organization_members set role = 'member' where user_id = '00000000-0000-4000-8000-0000000000a1'$$,
  'owner=!P0001/CONFLICT: org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('remove the only owner',
  $$delete from public.organization_members where user_id = '00000000-0000-4000-8000-0000000000a1' and organization_id = '20000000-0000-4000-8000-000000000001'$$,
  'owner=!P0001/CONFLICT: org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('remove a plain member (or leave)',
  $$delete from public.organization_members where user_id = '00000000-0000-4000-8000-0000000000a3'$$,
  'owner=1 org-admin=1 org-member=1 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');

select pg_temp.matrix('read the organisation''s clients',
  $$select * from public.clients where organization_id = '20000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('add a client',
  $$insert into public.clients (organization_id, display_name) values ('20000000-0000-4000-8000-000000000001', 'Nuovo cliente')$$,
  'owner=1 org-admin=1 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('archive a client',
  $$update public.clients set archived_at = now() where id = '30000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('move a client to another organisation',
  $$update public.clients set organization_id = '20000000-0000-4000-8000-000000000002' where id = '30000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('delete a client',
  $$delete from public.clients where id = '30000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');

-- Deleting an organisation takes its memberships along (the owner guard does not stand in the
-- way); its projects stay with their owners, without the organisation's client and shares.
create function pg_temp.after_deleting() returns text language plpgsql as $$
declare
  v_problems text := '';
begin
  perform pg_temp.act_as('owner');
  delete from public.organizations where id = '20000000-0000-4000-8000-000000000001';
  reset role;
  if exists (select 1 from public.organization_members where organization_id = '20000000-0000-4000-8000-000000000001') then
    v_problems := v_problems || ' members left';
  end if;
  if (select client_id from public.projects where id = '10000000-0000-4000-8000-000000000001') is not null then
    v_problems := v_problems || ' client kept';
  end if;
  perform pg_temp.act_as('editor');
  if exists (select 1 from public.projects where id = '10000000-0000-4000-8000-000000000001') then
    v_problems := v_problems || ' the former editor still reads the project';
  end if;
  reset role;
  return v_problems;
end
$$;
insert into pg_temp.results (label, ok, detail)
select 'deleting an organisation', p = '', 'problems:' || p from pg_temp.after_deleting() p;

select pg_temp.report('organizations');
rollback;
