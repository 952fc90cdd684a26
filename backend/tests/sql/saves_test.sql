-- Saves, change events and the merge context, per caller.
begin;
\ir harness.sql
\ir fixture.sql

select pg_temp.matrix('read the change events',
  $$select * from public.project_change_events where project_id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('write a change event directly',
  $$insert into public.project_change_events (project_id, project_revision, event_type) values ('10000000-0000-4000-8000-000000000001', 5, 'project_saved')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('save at the current revision',
  $$select * from public.save_project_revision('10000000-0000-4000-8000-000000000001', 1, '{"devices": [1]}') where status = 'ok' and new_revision = 2$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=1 viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('save at a stale revision',
  $$select * from public.save_project_revision('10000000-0000-4000-8000-000000000001', 0, '{}') where status = 'conflict' and current_revision = 1 and message like 'CONFLICT: %'$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=1 viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('save a bundle of an unsupported schema',
  $$select * from public.save_project_revision('10000000-0000-4000-8000-000000000001', 1, '{}', 3)$$,
  'owner=!P0001/UNSUPPORTED_SCHEMA: org-admin=!P0001/UNSUPPORTED_SCHEMA: org-member=!P0001/FORBIDDEN: editor=!P0001/UNSUPPORTED_SCHEMA: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('save a bundle over 50 MB',
  $$select * from public.save_project_revision('10000000-0000-4000-8000-000000000001', 1, jsonb_build_object('x', repeat('y', 52428800)))$$,
  'owner=!P0001/TOO_LARGE: org-admin=!P0001/TOO_LARGE: org-member=!P0001/FORBIDDEN: editor=!P0001/TOO_LARGE: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('read the merge context',
  $$select public.get_project_merge_context('10000000-0000-4000-8000-000000000001', 1)$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.check('newcomer', 'save before accepting the terms',
  $$select * from public.save_project_revision('10000000-0000-4000-8000-000000000001', 1, '{}')$$,
  '!P0001/UNSUPPORTED_SCHEMA: TERMS_REQUIRED — ');

-- A save bumps the revision, keeps the bundle, records its event; the merge context returns the
-- patches after a base and says when one is missing.
create function pg_temp.save_and_merge() returns text language plpgsql as $$
declare
  v_context jsonb;
  v_problems text := '';
begin
  perform pg_temp.act_as('editor');
  perform public.save_project_revision('10000000-0000-4000-8000-000000000001', 1, '{"devices": ["a"]}', 2, 'Rinominato',
    'client-1', 'web', 'manual_save', '{"categories": ["devices"]}', 1, '[{"op": "a"}]');
  perform public.save_project_revision('10000000-0000-4000-8000-000000000001', 2, '{"devices": ["b"]}', 2, null,
    'client-1', 'web', 'manual_save', null, 1, '[{"op": "b"}]');
  v_context := public.get_project_merge_context('10000000-0000-4000-8000-000000000001', 1);
  reset role;
  if v_context -> 'currentRevision' <> '3' then v_problems := v_problems || ' revision ' || (v_context ->> 'currentRevision'); end if;
  if v_context -> 'bundle' <> '{"devices": ["b"]}' then v_problems := v_problems || ' bundle'; end if;
  if jsonb_path_query_array(v_context, '$.changeSets[*].operations[*].op') <> '["a", "b"]' then
    v_problems := v_problems || ' change sets ' || (v_context ->> 'changeSets');
  end if;
  if (v_context ->> 'historyIncomplete')::boolean then v_problems := v_problems || ' complete history reported incomplete'; end if;
  if not (public.get_project_merge_context('10000000-0000-4000-8000-000000000001', 0) ->> 'historyIncomplete')::boolean then
    v_problems := v_problems || ' base 0 (before the first event) reported complete';
  end if;
  if (select name from public.projects where id = '10000000-0000-4000-8000-000000000001') <> 'Rinominato' then
    v_problems := v_problems || ' name';
  end if;
  if (select count(*) from public.project_change_events where project_id = '10000000-0000-4000-8000-000000000001'
        and actor_id = '00000000-0000-4000-8000-0000000000a4' and client_id = 'client-1') <> 2 then
    v_problems := v_problems || ' events';
  end if;
  return v_problems;
end
$$;
insert into pg_temp.results (label, ok, detail)
select 'saves and the merge context', p = '', 'problems:' || p from pg_temp.save_and_merge() p;

select pg_temp.report('saves');
rollback;
