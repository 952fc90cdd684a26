-- Cloud saves: each accepted save bumps the project's revision and records a change event with
-- its patch operations, which the merge context hands back to clients that fell behind.
create table public.project_change_events (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  project_revision bigint not null,
  previous_revision bigint,
  actor_id uuid references auth.users (id) on delete set null,
  client_id text check (length(client_id) <= 200),
  client_type text check (length(client_type) <= 32),
  event_type text not null check (event_type in ('project_saved', 'checkpoint_created', 'project_restored')),
  change_source text check (length(change_source) <= 64),
  change_summary jsonb,
  metadata jsonb not null default '{}',
  patch_schema_version integer,
  patch_operations jsonb,
  created_at timestamptz not null default now()
);
create index project_change_events_project_idx on public.project_change_events (project_id, project_revision);
create index project_change_events_page_idx on public.project_change_events (project_id, created_at desc, id desc);

alter table public.project_change_events enable row level security;
-- Written only by the save procedures.
grant select on public.project_change_events to authenticated;
create policy project_change_events_select_with_access on public.project_change_events
  for select to authenticated using (access.can_read_project(project_id));

-- Refusals: those of access.require_project_access, then the payload's. A stale expected revision answers status 'conflict' with the current state and writes
-- nothing; the row lock makes concurrent saves of one project take turns.
create function public.save_project_revision(
  p_project_id uuid,
  p_expected_revision bigint,
  p_project_bundle jsonb,
  p_schema_version integer default 2,
  p_project_name text default null,
  p_client_id text default null,
  p_client_type text default 'unknown',
  p_change_source text default 'manual_save',
  p_change_summary jsonb default null,
  p_patch_schema_version integer default null,
  p_patch_operations jsonb default null)
returns table (
  status text,
  new_revision bigint,
  saved_at timestamptz,
  event_id uuid,
  current_revision bigint,
  current_updated_at timestamptz,
  current_name text,
  message text)
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_uid uuid := auth.uid();
  v_project public.projects;
  v_event uuid;
  v_now timestamptz := now();
begin
  perform access.require_project_access(p_project_id, true, 'salvare nel cloud');
  if p_schema_version is null or p_schema_version not between 1 and 2 then
    raise exception 'UNSUPPORTED_SCHEMA: la versione dati % non è supportata.', p_schema_version;
  end if;
  if p_project_bundle is null or jsonb_typeof(p_project_bundle) <> 'object' then
    raise exception 'UNSUPPORTED_SCHEMA: il progetto deve essere un oggetto JSON.';
  end if;
  if octet_length(p_project_bundle::text) > 52428800 then
    raise exception 'TOO_LARGE: il progetto supera il limite di 50 MB.';
  end if;

  select * into v_project from public.projects p where p.id = p_project_id for update;
  if p_expected_revision is distinct from v_project.cloud_revision then
    return query select 'conflict'::text, null::bigint, null::timestamptz, null::uuid, v_project.cloud_revision,
      v_project.updated_at, v_project.name,
      'CONFLICT: attesa la revisione ' || coalesce(p_expected_revision::text, 'nessuna') || ', ma il progetto è alla revisione '
        || v_project.cloud_revision || '.';
    return;
  end if;

  update public.projects p set
    project_bundle = p_project_bundle,
    schema_version = p_schema_version,
    name = coalesce(nullif(btrim(p_project_name), ''), p.name),
    cloud_revision = p.cloud_revision + 1,
    lifecycle = coalesce(p.lifecycle, case when jsonb_typeof(p_project_bundle -> 'lifecycle') = 'object'
                                           then p_project_bundle -> 'lifecycle' end),
    last_saved_at = v_now
  where p.id = p_project_id;

  insert into public.project_change_events (project_id, project_revision, previous_revision, actor_id, client_id,
    client_type, event_type, change_source, change_summary, patch_schema_version, patch_operations)
  values (p_project_id, v_project.cloud_revision + 1, v_project.cloud_revision, v_uid, p_client_id,
    coalesce(p_client_type, 'unknown'), 'project_saved', coalesce(p_change_source, 'manual_save'), p_change_summary,
    p_patch_schema_version, p_patch_operations)
  returning id into v_event;

  return query select 'ok'::text, v_project.cloud_revision + 1, v_now, v_event, v_project.cloud_revision + 1,
    v_now, coalesce(nullif(btrim(p_project_name), ''), v_project.name), null::text;
end
$$;
grant execute on function public.save_project_revision(uuid, bigint, jsonb, integer, text, text, text, text, jsonb,
  integer, jsonb) to authenticated;

-- What a client needs to merge its local changes onto the cloud copy: the current state and the
-- patch of every save after its base revision. History is incomplete when a save in that range
-- left no patch (or no event), or when the base is not a revision of this project.
create function public.get_project_merge_context(p_project_id uuid, p_base_revision bigint)
returns jsonb
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_project public.projects;
  v_sets jsonb;
  v_complete integer;
begin
  perform access.require_project_access(p_project_id, false, 'usare il cloud');
  select * into v_project from public.projects p where p.id = p_project_id;

  select coalesce(jsonb_agg(jsonb_build_object(
           'revision', e.project_revision,
           'patchSchemaVersion', e.patch_schema_version,
           'operations', e.patch_operations) order by e.project_revision), '[]'::jsonb),
         count(distinct e.project_revision) filter (where e.patch_operations is not null)
    into v_sets, v_complete
  from public.project_change_events e
  where e.project_id = p_project_id and e.event_type = 'project_saved'
    and e.project_revision > p_base_revision and e.project_revision <= v_project.cloud_revision;

  return jsonb_build_object(
    'currentRevision', v_project.cloud_revision,
    'schemaVersion', v_project.schema_version,
    'bundle', v_project.project_bundle,
    'changeSets', v_sets,
    'historyIncomplete', p_base_revision is null or p_base_revision < 1
                         or p_base_revision > v_project.cloud_revision
                         or v_complete <> v_project.cloud_revision - p_base_revision);
end
$$;
grant execute on function public.get_project_merge_context(uuid, bigint) to authenticated;
