-- Accounts, an organisation with every role, projects, a client and a file, inside the test's
-- transaction. Fixed identifiers keep the cases readable; the rollback removes them.
--   P  10000000-…-0001 organisation project of owner, client C, shared with editor/viewer/technician
--   P2 10000000-…-0002 personal project of owner
--   O  20000000-…-0001 owner (owner), org-admin (admin), the others (member)
--   O2 20000000-…-0002 stranger's own organisation, with client C2
--   F  40000000-…-0001 a finalized file of P
insert into pg_temp.who (name, id) values
  ('owner', '00000000-0000-4000-8000-0000000000a1'),
  ('org-admin', '00000000-0000-4000-8000-0000000000a2'),
  ('org-member', '00000000-0000-4000-8000-0000000000a3'),
  ('editor', '00000000-0000-4000-8000-0000000000a4'),
  ('viewer', '00000000-0000-4000-8000-0000000000a5'),
  ('technician', '00000000-0000-4000-8000-0000000000a6'),
  ('stranger', '00000000-0000-4000-8000-0000000000a7'),
  ('newcomer', '00000000-0000-4000-8000-0000000000a8');

insert into auth.users (id, email, encrypted_password, email_confirmed_at)
select id, name || '@fixture.test', 'not-a-hash', now() from pg_temp.who;

-- A terms version of our own, accepted by everyone but the newcomer.
select admin.publish_terms('fixture-' || gen_random_uuid(), repeat('ab', 32));
insert into public.legal_acceptances (user_id, document, version, content_sha256, source)
select w.id, 'terms', t.version, t.content_sha256, 'app'
from pg_temp.who w cross join access.current_terms() t
where w.name <> 'newcomer';

insert into public.organizations (id, name, created_by) values
  ('20000000-0000-4000-8000-000000000001', 'Studio', '00000000-0000-4000-8000-0000000000a1'),
  ('20000000-0000-4000-8000-000000000002', 'Altro studio', '00000000-0000-4000-8000-0000000000a7');
insert into public.organization_members (organization_id, user_id, role)
select '20000000-0000-4000-8000-000000000001', id,
       case name when 'owner' then 'owner' when 'org-admin' then 'admin' else 'member' end
from pg_temp.who where name not in ('stranger', 'newcomer');
insert into public.organization_members (organization_id, user_id, role) values
  ('20000000-0000-4000-8000-000000000002', '00000000-0000-4000-8000-0000000000a7', 'owner');

insert into public.clients (id, organization_id, display_name) values
  ('30000000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000001', 'Cliente'),
  ('30000000-0000-4000-8000-000000000002', '20000000-0000-4000-8000-000000000002', 'Cliente altrui');

insert into public.projects (id, owner_id, name, organization_id, client_id, project_bundle) values
  ('10000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-0000000000a1', 'Progetto', '20000000-0000-4000-8000-000000000001', '30000000-0000-4000-8000-000000000001', '{"devices": []}'),
  ('10000000-0000-4000-8000-000000000002', '00000000-0000-4000-8000-0000000000a1', 'Personale', null, null, '{}');
insert into public.project_members (project_id, user_id, role)
select '10000000-0000-4000-8000-000000000001', id, name from pg_temp.who where name in ('editor', 'viewer', 'technician');

insert into public.project_change_events (project_id, project_revision, previous_revision, actor_id, event_type)
values ('10000000-0000-4000-8000-000000000001', 1, null, '00000000-0000-4000-8000-0000000000a1', 'project_saved');

insert into public.project_files (id, project_id, file_kind, mime_type, declared_size, size_bytes, content_hash, object_key, status)
values ('40000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', 'drawing_source', 'image/vnd.dwg', 4, 4,
        repeat('cd', 32), 'projects/10000000-0000-4000-8000-000000000001/40000000-0000-4000-8000-000000000001', 'ready');
