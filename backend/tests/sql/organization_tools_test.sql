-- Who may list and add members, list a project's shares, move projects, read and write an
-- organisation's standards and templates, and upload and download brand logos.
begin;
\ir harness.sql
\ir fixture.sql

-- O's template T, O2's template T2, and two logos of O: L ready, L2 uploaded by org-admin.
insert into public.organization_project_templates (id, organization_id, name, template) values
  ('50000000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000001', 'Modello', '{"kind": "template"}'),
  ('50000000-0000-4000-8000-000000000002', '20000000-0000-4000-8000-000000000002', 'Modello altrui', '{"kind": "template"}');
insert into public.organization_standards (organization_id, defaults, default_template_id) values
  ('20000000-0000-4000-8000-000000000001', '{"tricicloBlockSize": 50}', '50000000-0000-4000-8000-000000000001');
insert into files.brand_assets (id, organization_id, client_id, mime_type, status, created_by) values
  ('60000000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000001', null, 'image/png', 'ready', '00000000-0000-4000-8000-0000000000a1'),
  ('60000000-0000-4000-8000-000000000002', '20000000-0000-4000-8000-000000000001', '30000000-0000-4000-8000-000000000001', 'image/png', 'uploaded', '00000000-0000-4000-8000-0000000000a2'),
  ('60000000-0000-4000-8000-000000000003', '20000000-0000-4000-8000-000000000001', '30000000-0000-4000-8000-000000000001', 'image/jpeg', 'ready', '00000000-0000-4000-8000-0000000000a2');

-- Members.
select pg_temp.matrix('list the organisation''s members',
  $$select * from public.list_organization_members('20000000-0000-4000-8000-000000000001')$$,
  'owner=6 org-admin=6 org-member=6 editor=6 viewer=6 technician=6 stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('members come with their addresses',
  $$select 1 from public.list_organization_members('20000000-0000-4000-8000-000000000001') where email = 'org-admin@fixture.test' and role = 'admin'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('add the newcomer as a member',
  $$select * from public.add_existing_org_member_by_email('20000000-0000-4000-8000-000000000001', 'newcomer@fixture.test', 'member')$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=!P0001/FORBIDDEN: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('add the newcomer as an owner',
  $$select * from public.add_existing_org_member_by_email('20000000-0000-4000-8000-000000000001', 'newcomer@fixture.test', 'owner')$$,
  'owner=1 org-admin=!P0001/FORBIDDEN: org-member=!P0001/FORBIDDEN: editor=!P0001/FORBIDDEN: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.check('owner', 'add an unknown address',
  $$select * from public.add_existing_org_member_by_email('20000000-0000-4000-8000-000000000001', 'nobody@fixture.test', 'member')$$,
  '!P0001/NOT_FOUND:');
select pg_temp.check('org-admin', 'add someone already a member',
  $$select * from public.add_existing_org_member_by_email('20000000-0000-4000-8000-000000000001', 'viewer@fixture.test', 'member')$$,
  '!P0001/CONFLICT:');
select pg_temp.check('owner', 'add an address with spaces and capitals',
  $$select 1 from public.add_existing_org_member_by_email('20000000-0000-4000-8000-000000000001', ' NEWCOMER@Fixture.test ', 'admin')
    where member_user_id = '00000000-0000-4000-8000-0000000000a8' and member_role = 'admin'$$,
  '1');
select pg_temp.check('owner', 'add with a role that does not exist',
  $$select * from public.add_existing_org_member_by_email('20000000-0000-4000-8000-000000000001', 'newcomer@fixture.test', 'editor')$$,
  '!22023');

select pg_temp.matrix('list the project''s members',
  $$select * from public.list_project_members('10000000-0000-4000-8000-000000000001')$$,
  'owner=3 org-admin=3 org-member=3 editor=3 viewer=3 technician=3 stranger=!P0001/NOT_FOUND: anonymous=!42501');

-- Moves.
select pg_temp.matrix('move the organisation project to personal',
  $$select unnest(removed_members) from public.move_project_atomic('10000000-0000-4000-8000-000000000001', null, null)$$,
  'owner=3 org-admin=!P0001/FORBIDDEN: org-member=!P0001/FORBIDDEN: editor=!P0001/FORBIDDEN: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('move the organisation project into its own organisation again',
  $$select unnest(removed_members) from public.move_project_atomic('10000000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000001', '30000000-0000-4000-8000-000000000001')$$,
  'owner=0 org-admin=!P0001/FORBIDDEN: org-member=!P0001/FORBIDDEN: editor=!P0001/FORBIDDEN: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('move the personal project into the organisation with its client',
  $$select * from public.move_project_atomic('10000000-0000-4000-8000-000000000002', '20000000-0000-4000-8000-000000000001', '30000000-0000-4000-8000-000000000001')$$,
  'owner=1 org-admin=!P0001/NOT_FOUND: org-member=!P0001/NOT_FOUND: editor=!P0001/NOT_FOUND: viewer=!P0001/NOT_FOUND: technician=!P0001/NOT_FOUND: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.check('owner', 'move with another organisation''s client',
  $$select * from public.move_project_atomic('10000000-0000-4000-8000-000000000002', '20000000-0000-4000-8000-000000000001', '30000000-0000-4000-8000-000000000002')$$,
  '!P0001/FORBIDDEN:');
select pg_temp.check('owner', 'move into an organisation one is not a member of',
  $$select * from public.move_project_atomic('10000000-0000-4000-8000-000000000002', '20000000-0000-4000-8000-000000000002', null)$$,
  '!P0001/FORBIDDEN:');
select pg_temp.check('owner', 'move with a client but no organisation',
  $$select * from public.move_project_atomic('10000000-0000-4000-8000-000000000002', null, '30000000-0000-4000-8000-000000000001')$$,
  '!P0001/FORBIDDEN:');

-- Standards.
select pg_temp.matrix('read the standards',
  $$select * from public.organization_standards where organization_id = '20000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('upsert the standards',
  $$insert into public.organization_standards (organization_id, defaults, default_template_id)
    values ('20000000-0000-4000-8000-000000000001', '{"cableNumberingMode": "zone"}', null)
    on conflict (organization_id) do update set defaults = excluded.defaults, default_template_id = excluded.default_template_id$$,
  'owner=1 org-admin=1 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('upsert the first standards of an organisation',
  $$insert into public.organization_standards (organization_id, defaults) values ('20000000-0000-4000-8000-000000000002', '{}')
    on conflict (organization_id) do update set defaults = excluded.defaults$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=1 anonymous=!42501');
select pg_temp.matrix('choose another organisation''s template as default',
  $$update public.organization_standards set default_template_id = '50000000-0000-4000-8000-000000000002' where organization_id = '20000000-0000-4000-8000-000000000001'$$,
  'owner=!23503 org-admin=!23503 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('store defaults that are not an object',
  $$update public.organization_standards set defaults = '[1, 2]' where organization_id = '20000000-0000-4000-8000-000000000001'$$,
  'owner=!23514 org-admin=!23514 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('write the time of the standards',
  $$update public.organization_standards set updated_at = now() - interval '1 day' where organization_id = '20000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');

-- Templates.
select pg_temp.matrix('read the templates',
  $$select * from public.organization_project_templates where organization_id = '20000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('insert a template with a size of one byte',
  $$with t as (insert into public.organization_project_templates (organization_id, name, template, size_bytes)
               values ('20000000-0000-4000-8000-000000000001', 'Nuovo', '{"devices": [1, 2, 3]}', 1) returning size_bytes, created_by)
    select 1 from t where size_bytes = octet_length('{"devices": [1, 2, 3]}'::jsonb::text) and created_by = auth.uid()$$,
  'owner=1 org-admin=1 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('insert a template in someone else''s name',
  $$insert into public.organization_project_templates (organization_id, name, template, created_by)
    values ('20000000-0000-4000-8000-000000000001', 'Nuovo', '{}', '00000000-0000-4000-8000-0000000000a7')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('insert a template that is not an object',
  $$insert into public.organization_project_templates (organization_id, name, template)
    values ('20000000-0000-4000-8000-000000000001', 'Nuovo', '"testo"')$$,
  'owner=!23514 org-admin=!23514 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('change a template',
  $$update public.organization_project_templates set name = 'Altro' where id = '50000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('delete a template',
  $$delete from public.organization_project_templates where id = '50000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
create function pg_temp.after_deleting_the_default() returns text language plpgsql as $$
declare
  v_left uuid;
begin
  perform pg_temp.act_as('org-admin');
  delete from public.organization_project_templates where id = '50000000-0000-4000-8000-000000000001';
  reset role;
  select default_template_id into v_left from public.organization_standards where organization_id = '20000000-0000-4000-8000-000000000001';
  return coalesce(v_left::text, '');
end
$$;
insert into pg_temp.results (label, ok, detail)
select 'deleting the default template clears it', t = '', 'default template left: ' || t from pg_temp.after_deleting_the_default() t;

-- Brand logos.
select pg_temp.matrix('start a logo upload for the organisation',
  $$select * from files.begin_brand_upload('org:20000000-0000-4000-8000-000000000001', 'image/png', md5(random()::text), now() + interval '1 minute')$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=!P0001/FORBIDDEN: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('start a logo upload for a client',
  $$select * from files.begin_brand_upload('client:30000000-0000-4000-8000-000000000001', 'image/jpeg', md5(random()::text), now() + interval '1 minute')$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=!P0001/FORBIDDEN: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('start a logo upload for another organisation''s client',
  $$select * from files.begin_brand_upload('client:30000000-0000-4000-8000-000000000002', 'image/png', md5(random()::text), now() + interval '1 minute')$$,
  'owner=!P0001/NOT_FOUND: org-admin=!P0001/NOT_FOUND: org-member=!P0001/NOT_FOUND: editor=!P0001/NOT_FOUND: viewer=!P0001/NOT_FOUND: technician=!P0001/NOT_FOUND: stranger=1 anonymous=!42501');
select pg_temp.check('owner', 'start a logo upload with a malformed scope',
  $$select * from files.begin_brand_upload('project:20000000-0000-4000-8000-000000000001', 'image/png', md5(random()::text), now() + interval '1 minute')$$,
  '!22023');
select pg_temp.matrix('ask to download the organisation''s logo',
  $$select * from files.brand_download_target('60000000-0000-4000-8000-000000000001')$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('ask to download a client''s logo',
  $$select * from files.brand_download_target('60000000-0000-4000-8000-000000000003')$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('ask to download a logo not finalized',
  $$select * from files.brand_download_target('60000000-0000-4000-8000-000000000002')$$,
  'owner=!P0001/NOT_FOUND: org-admin=!P0001/NOT_FOUND: org-member=!P0001/NOT_FOUND: editor=!P0001/NOT_FOUND: viewer=!P0001/NOT_FOUND: technician=!P0001/NOT_FOUND: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('finalize a logo',
  $$select * from files.begin_brand_finalize('60000000-0000-4000-8000-000000000002')$$,
  'owner=!P0001/NOT_FOUND: org-admin=1 org-member=!P0001/NOT_FOUND: editor=!P0001/NOT_FOUND: viewer=!P0001/NOT_FOUND: technician=!P0001/NOT_FOUND: stranger=!P0001/NOT_FOUND: anonymous=!42501');
-- Bytes of the wrong type drop the asset, but only for its uploader.
create function pg_temp.after_dropping() returns text language plpgsql as $$
declare
  v_problems text := '';
begin
  perform pg_temp.act_as('owner');
  perform files.drop_brand_asset('60000000-0000-4000-8000-000000000002');
  reset role;
  if not exists (select 1 from files.brand_assets where id = '60000000-0000-4000-8000-000000000002') then
    v_problems := v_problems || ' the owner dropped the admin''s upload';
  end if;
  perform pg_temp.act_as('org-admin');
  perform files.drop_brand_asset('60000000-0000-4000-8000-000000000002');
  perform files.drop_brand_asset('60000000-0000-4000-8000-000000000003');
  reset role;
  if exists (select 1 from files.brand_assets where id = '60000000-0000-4000-8000-000000000002') then
    v_problems := v_problems || ' the uploader could not drop it';
  end if;
  if not exists (select 1 from files.brand_assets where id = '60000000-0000-4000-8000-000000000003') then
    v_problems := v_problems || ' a finalized logo was dropped';
  end if;
  return v_problems;
end
$$;
insert into pg_temp.results (label, ok, detail)
select 'dropping a logo', p = '', 'problems:' || p from pg_temp.after_dropping() p;
select pg_temp.matrix('read the logo rows',
  $$select * from files.brand_assets$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('spend a logo upload grant with a wrong nonce',
  $$select 1 where files.accept_brand_upload('60000000-0000-4000-8000-000000000002', 'guess')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=0');

-- Last: the checks below change the fixture for good.
-- A move into another organisation the owner administers keeps the shares of its members.
create function pg_temp.after_moves() returns text language plpgsql as $$
declare
  v_problems text := '';
  v_removed uuid[];
begin
  insert into public.organization_members (organization_id, user_id, role) values
    ('20000000-0000-4000-8000-000000000002', '00000000-0000-4000-8000-0000000000a1', 'admin'),
    ('20000000-0000-4000-8000-000000000002', '00000000-0000-4000-8000-0000000000a4', 'member');
  perform pg_temp.act_as('owner');
  select m.removed_members into v_removed
  from public.move_project_atomic('10000000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000002', null) m;
  reset role;
  if v_removed is distinct from array['00000000-0000-4000-8000-0000000000a5', '00000000-0000-4000-8000-0000000000a6']::uuid[] then
    v_problems := v_problems || ' removed ' || coalesce(v_removed::text, 'null');
  end if;
  if (select array_agg(user_id) from public.project_members where project_id = '10000000-0000-4000-8000-000000000001')
     is distinct from array['00000000-0000-4000-8000-0000000000a4']::uuid[] then
    v_problems := v_problems || ' the editor''s share did not stay alone';
  end if;
  if (select row(organization_id, client_id)::text from public.projects where id = '10000000-0000-4000-8000-000000000001')
     is distinct from '(20000000-0000-4000-8000-000000000002,)' then
    v_problems := v_problems || ' the project did not move without its client';
  end if;
  return v_problems;
end
$$;
insert into pg_temp.results (label, ok, detail)
select 'moving keeps the shares that fit', p = '', 'problems:' || p from pg_temp.after_moves() p;

select pg_temp.report('organisation tools');
rollback;
