-- Cloud versions: restore points of a project's whole document kept on the server. A manual one
-- is made by create_project_checkpoint; restore_project_version keeps the current document as a
-- pre_restore one before it puts the version back. Readers of the project list them; the document
-- lives beside the row in a table nobody is granted (a delete that answers its row must be able to
-- read every column of it): only the restore reads it, for the version's own project.
create table public.project_versions (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  source_revision bigint not null,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default clock_timestamp(),
  name text check (length(name) <= 200),
  description text check (length(description) <= 2000),
  version_type text not null check (version_type in ('manual', 'pre_restore')),
  schema_version integer not null,
  size_bytes bigint not null
);
create index project_versions_page_idx on public.project_versions (project_id, created_at desc, id desc);

create table public.project_version_documents (
  version_id uuid primary key references public.project_versions (id) on delete cascade,
  project_bundle jsonb not null check (jsonb_typeof(project_bundle) = 'object')
);
alter table public.project_version_documents enable row level security;
revoke all on public.project_version_documents from anon, authenticated;

alter table public.project_versions enable row level security;
grant select on public.project_versions to authenticated;
grant delete on public.project_versions to authenticated;
create policy project_versions_select_with_access on public.project_versions
  for select to authenticated using (access.can_read_project(project_id));
-- The safety copies of restores stay; manual checkpoints go only by the project's managers.
create policy project_versions_delete_managers on public.project_versions
  for delete to authenticated using (version_type = 'manual' and access.can_manage_project(project_id));
create trigger project_versions_terms before delete on public.project_versions
  for each row execute function access.enforce_current_terms();

-- A manual version of the current document. The expected revision must be the current one (the
-- caller saw what it names); the revision stays, and a checkpoint_created event at that revision
-- tells the other clients.
create function public.create_project_checkpoint(
  p_project_id uuid,
  p_expected_revision bigint,
  p_name text default null,
  p_description text default null,
  p_client_id text default null,
  p_client_type text default 'unknown')
returns table (version_id uuid, event_id uuid, source_revision bigint, created_at timestamptz)
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_project public.projects;
  v_version public.project_versions;
  v_event uuid;
begin
  perform access.require_project_access(p_project_id, true, 'creare versioni');
  select * into v_project from public.projects p where p.id = p_project_id for update;
  if p_expected_revision is distinct from v_project.cloud_revision then
    raise exception 'CONFLICT: attesa la revisione %, ma il progetto è alla revisione %.',
      coalesce(p_expected_revision::text, 'nessuna'), v_project.cloud_revision;
  end if;

  insert into public.project_versions (project_id, source_revision, created_by, name, description, version_type,
    schema_version, size_bytes)
  values (p_project_id, v_project.cloud_revision, auth.uid(), nullif(left(btrim(p_name), 200), ''),
    nullif(left(btrim(p_description), 2000), ''), 'manual', v_project.schema_version,
    octet_length(v_project.project_bundle::text))
  returning * into v_version;
  insert into public.project_version_documents (version_id, project_bundle) values (v_version.id, v_project.project_bundle);

  insert into public.project_change_events (project_id, project_revision, previous_revision, actor_id, client_id,
    client_type, event_type, change_source, metadata)
  values (p_project_id, v_project.cloud_revision, v_project.cloud_revision, auth.uid(), left(p_client_id, 200),
    left(coalesce(p_client_type, 'unknown'), 32), 'checkpoint_created', 'checkpoint',
    jsonb_build_object('versionId', v_version.id, 'name', v_version.name))
  returning id into v_event;

  return query select v_version.id, v_event, v_version.source_revision, v_version.created_at;
end
$$;
grant execute on function public.create_project_checkpoint(uuid, bigint, text, text, text, text) to authenticated;

-- Puts a version of this project back as a new revision. A stale expected revision answers the
-- conflict row and writes nothing. The current document is kept first as a pre_restore version;
-- the restored document carries the project's lifecycle (the column is the authority, as on every
-- load). The project_restored event has no patch: a merge across it cannot replay it.
create function public.restore_project_version(
  p_project_id uuid,
  p_version_id uuid,
  p_expected_revision bigint,
  p_client_id text default null,
  p_client_type text default 'unknown',
  p_client_schema_version integer default 2)
returns table (
  status text,
  new_revision bigint,
  restored_bundle jsonb,
  restored_schema_version integer,
  saved_at timestamptz,
  safety_version_id uuid,
  event_id uuid,
  current_revision bigint,
  current_updated_at timestamptz,
  current_name text,
  message text)
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_project public.projects;
  v_version public.project_versions;
  v_document jsonb;
  v_safety uuid;
  v_event uuid;
  v_bundle jsonb;
  v_now timestamptz := now();
begin
  perform access.require_project_access(p_project_id, true, 'ripristinare versioni');
  select * into v_project from public.projects p where p.id = p_project_id for update;
  if p_expected_revision is distinct from v_project.cloud_revision then
    return query select 'conflict'::text, null::bigint, null::jsonb, null::integer, null::timestamptz, null::uuid,
      null::uuid, v_project.cloud_revision, v_project.updated_at, v_project.name,
      'CONFLICT: attesa la revisione ' || coalesce(p_expected_revision::text, 'nessuna')
        || ', ma il progetto è alla revisione ' || v_project.cloud_revision || '.';
    return;
  end if;
  -- Only a version of this very project: an id from elsewhere must not bring in another's document.
  select * into v_version from public.project_versions v where v.id = p_version_id and v.project_id = p_project_id;
  if not found then
    raise exception 'NOT_FOUND: versione % non trovata in questo progetto.', p_version_id;
  end if;
  select d.project_bundle into v_document from public.project_version_documents d where d.version_id = v_version.id;
  if v_version.schema_version > coalesce(p_client_schema_version, 2) then
    raise exception 'UNSUPPORTED_SCHEMA: la versione usa la versione dati %, più recente di quella di questo client (%).',
      v_version.schema_version, coalesce(p_client_schema_version, 2);
  end if;

  insert into public.project_versions (project_id, source_revision, created_by, version_type, schema_version, size_bytes)
  values (p_project_id, v_project.cloud_revision, auth.uid(), 'pre_restore', v_project.schema_version,
    octet_length(v_project.project_bundle::text))
  returning id into v_safety;
  insert into public.project_version_documents (version_id, project_bundle) values (v_safety, v_project.project_bundle);

  v_bundle := case when v_project.lifecycle is not null
                   then jsonb_set(v_document, '{lifecycle}', v_project.lifecycle)
                   else v_document - 'lifecycle' end;
  update public.projects p set
    project_bundle = v_bundle,
    schema_version = v_version.schema_version,
    cloud_revision = p.cloud_revision + 1,
    last_saved_at = v_now
  where p.id = p_project_id;

  insert into public.project_change_events (project_id, project_revision, previous_revision, actor_id, client_id,
    client_type, event_type, change_source, metadata)
  values (p_project_id, v_project.cloud_revision + 1, v_project.cloud_revision, auth.uid(), left(p_client_id, 200),
    left(coalesce(p_client_type, 'unknown'), 32), 'project_restored', 'restore',
    jsonb_build_object('versionId', v_version.id, 'safetyVersionId', v_safety))
  returning id into v_event;

  return query select 'ok'::text, v_project.cloud_revision + 1, v_bundle, v_version.schema_version, v_now, v_safety,
    v_event, v_project.cloud_revision + 1, v_now, v_project.name, null::text;
end
$$;
grant execute on function public.restore_project_version(uuid, uuid, bigint, text, text, integer) to authenticated;
