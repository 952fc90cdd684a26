-- Cloud versions, checkpoints and restores, per caller.
begin;
\ir harness.sql
\ir fixture.sql

-- A manual version and a pre_restore one of P, a manual version of P2 (the owner's personal project).
insert into public.project_versions (id, project_id, source_revision, created_by, name, version_type, schema_version,
  size_bytes) values
  ('50000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', 1, '00000000-0000-4000-8000-0000000000a1',
   'Prima', 'manual', 2, 20),
  ('50000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', 1, '00000000-0000-4000-8000-0000000000a1',
   null, 'pre_restore', 2, 20),
  ('50000000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000002', 1, '00000000-0000-4000-8000-0000000000a1',
   'Personale', 'manual', 2, 20),
  ('50000000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001', 1, '00000000-0000-4000-8000-0000000000a1',
   'Futura', 'manual', 3, 20);
insert into public.project_version_documents (version_id, project_bundle) values
  ('50000000-0000-4000-8000-000000000001', '{"devices": ["v1"], "lifecycle": {"state": "old"}}'),
  ('50000000-0000-4000-8000-000000000002', '{"devices": ["safety"]}'),
  ('50000000-0000-4000-8000-000000000003', '{"devices": ["secret"]}'),
  ('50000000-0000-4000-8000-000000000004', '{"devices": ["future"]}');
update public.projects set lifecycle = '{"state": "design", "since": "2026-01-01T00:00:00Z"}'
where id = '10000000-0000-4000-8000-000000000001';

select pg_temp.matrix('list the versions',
  $$select id, name, version_type, size_bytes from public.project_versions where project_id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=3 org-admin=3 org-member=3 editor=3 viewer=3 technician=3 stranger=0 anonymous=!42501');
select pg_temp.matrix('read a version''s document directly',
  $$select project_bundle from public.project_version_documents$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('write a version''s document directly',
  $$update public.project_version_documents set project_bundle = '{}'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('write a version directly',
  $$insert into public.project_versions (project_id, source_revision, version_type, schema_version, size_bytes)
    values ('10000000-0000-4000-8000-000000000001', 1, 'manual', 2, 2)$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('rename a version directly',
  $$update public.project_versions set name = 'x' where id = '50000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('delete a manual version',
  $$delete from public.project_versions where id = '50000000-0000-4000-8000-000000000001' returning id$$,
  'owner=1 org-admin=1 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('delete a safety version',
  $$delete from public.project_versions where id = '50000000-0000-4000-8000-000000000002' returning id$$,
  'owner=0 org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');

select pg_temp.matrix('create a checkpoint at the current revision',
  $$select * from public.create_project_checkpoint('10000000-0000-4000-8000-000000000001', 1, ' Rack ', '', 'c-1', 'web')
    where source_revision = 1$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=1 viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('create a checkpoint at a stale revision',
  $$select * from public.create_project_checkpoint('10000000-0000-4000-8000-000000000001', 0, 'x')$$,
  'owner=!P0001/CONFLICT: org-admin=!P0001/CONFLICT: org-member=!P0001/FORBIDDEN: editor=!P0001/CONFLICT: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');

select pg_temp.matrix('restore a version',
  $$select * from public.restore_project_version('10000000-0000-4000-8000-000000000001', '50000000-0000-4000-8000-000000000001', 1)
    where status = 'ok' and new_revision = 2$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=1 viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('restore at a stale revision',
  $$select * from public.restore_project_version('10000000-0000-4000-8000-000000000001', '50000000-0000-4000-8000-000000000001', 0)
    where status = 'conflict' and current_revision = 1 and restored_bundle is null and message like 'CONFLICT: %'$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=1 viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('restore a version of another project',
  $$select * from public.restore_project_version('10000000-0000-4000-8000-000000000001', '50000000-0000-4000-8000-000000000003', 1)$$,
  'owner=!P0001/NOT_FOUND: org-admin=!P0001/NOT_FOUND: org-member=!P0001/FORBIDDEN: editor=!P0001/NOT_FOUND: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('restore a version of a newer schema',
  $$select * from public.restore_project_version('10000000-0000-4000-8000-000000000001', '50000000-0000-4000-8000-000000000004', 1, null, 'web', 2)$$,
  'owner=!P0001/UNSUPPORTED_SCHEMA: org-admin=!P0001/UNSUPPORTED_SCHEMA: org-member=!P0001/FORBIDDEN: editor=!P0001/UNSUPPORTED_SCHEMA: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');

-- What a checkpoint and a restore leave behind.
create function pg_temp.checkpoint_and_restore() returns text language plpgsql as $$
declare
  v_checkpoint record;
  v_restore record;
  v_event public.project_change_events;
  v_problems text := '';
  p constant uuid := '10000000-0000-4000-8000-000000000001';
begin
  perform pg_temp.act_as('editor');
  select * into v_checkpoint from public.create_project_checkpoint(p, 1, '  Prima modifica rack ', ' ', 'c-1', 'web');
  select * into v_restore from public.restore_project_version(p, '50000000-0000-4000-8000-000000000001', 1, 'c-1', 'desktop', 2);
  reset role;

  if (select cloud_revision from public.projects where id = p) <> 2 then v_problems := v_problems || ' revision'; end if;
  if (select row(name, description, version_type, source_revision, created_by)::text from public.project_versions
      where id = v_checkpoint.version_id) <> row('Prima modifica rack', null::text, 'manual', 1::bigint,
      '00000000-0000-4000-8000-0000000000a4'::uuid)::text then
    v_problems := v_problems || ' checkpoint row';
  end if;
  select * into v_event from public.project_change_events where id = v_checkpoint.event_id;
  if row(v_event.event_type, v_event.project_revision, v_event.metadata)::text
     <> row('checkpoint_created', 1::bigint, jsonb_build_object('versionId', v_checkpoint.version_id, 'name', 'Prima modifica rack'))::text then
    v_problems := v_problems || ' checkpoint event ' || row(v_event.event_type, v_event.project_revision, v_event.metadata)::text;
  end if;

  if v_restore.restored_bundle <> '{"devices": ["v1"], "lifecycle": {"state": "design", "since": "2026-01-01T00:00:00Z"}}' then
    v_problems := v_problems || ' restored bundle ' || v_restore.restored_bundle::text;
  end if;
  if (select project_bundle from public.projects where id = p) <> v_restore.restored_bundle then
    v_problems := v_problems || ' stored bundle';
  end if;
  if (select row(v.version_type, v.source_revision, d.project_bundle)::text from public.project_versions v
      join public.project_version_documents d on d.version_id = v.id where v.id = v_restore.safety_version_id)
     <> row('pre_restore', 1::bigint, '{"devices": []}'::jsonb)::text then
    v_problems := v_problems || ' safety version';
  end if;
  select * into v_event from public.project_change_events where id = v_restore.event_id;
  if row(v_event.event_type, v_event.project_revision, v_event.previous_revision, v_event.client_type, v_event.patch_operations is null,
         v_event.metadata)::text
     <> row('project_restored', 2::bigint, 1::bigint, 'desktop', true,
            jsonb_build_object('versionId', '50000000-0000-4000-8000-000000000001'::uuid, 'safetyVersionId', v_restore.safety_version_id))::text then
    v_problems := v_problems || ' restore event';
  end if;
  if not (public.get_project_merge_context(p, 1) ->> 'historyIncomplete')::boolean then
    v_problems := v_problems || ' a merge across the restore reported complete';
  end if;
  return v_problems;
end
$$;
insert into pg_temp.results (label, ok, detail)
select 'a checkpoint and a restore', p = '', 'problems:' || p from pg_temp.checkpoint_and_restore() p;

select pg_temp.report('versions');
rollback;
