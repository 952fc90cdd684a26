-- The verified governance record of cloud projects: the audit log and the revision snapshots.
-- Both tables are written only by the procedures below, which take the actor from the session
-- (never from the payload) and record the lifecycle and revision events themselves.
create table public.project_audit_events (
  project_id uuid not null references public.projects (id) on delete cascade,
  event_id text not null check (length(event_id) between 1 and 200),
  seq bigint generated always as identity unique,
  actor_id uuid references auth.users (id) on delete set null,
  actor_name text not null,
  received_at timestamptz not null default now(),
  client_at timestamptz,
  last_at timestamptz,
  event_count integer not null default 1 check (event_count >= 1),
  event_type text not null,
  domain text not null,
  target jsonb check (target is null or jsonb_typeof(target) = 'object'),
  summary text not null default '',
  meta jsonb not null default '{}' check (jsonb_typeof(meta) = 'object'),
  coalesce_key text,
  primary key (project_id, event_id)
);
create index project_audit_events_page_idx on public.project_audit_events (project_id, seq desc);

create table public.project_revision_snapshots (
  project_id uuid not null references public.projects (id) on delete cascade,
  revision_id text not null check (length(revision_id) between 1 and 200),
  display_number integer not null check (display_number >= 1),
  kind text not null check (kind in ('named', 'lifecycle', 'pre_restore')),
  name text not null default '',
  note text not null default '',
  lifecycle_state text,
  schema_version integer not null check (schema_version between 1 and 1000),
  content_hash text,
  stats jsonb,
  restored_from text,
  created_by uuid references auth.users (id) on delete set null,
  creator_name text not null,
  created_at timestamptz not null default now(),
  client_created_at timestamptz,
  size_bytes bigint not null,
  snapshot jsonb not null,
  primary key (project_id, revision_id),
  unique (project_id, display_number)
);

alter table public.project_audit_events enable row level security;
alter table public.project_revision_snapshots enable row level security;
grant select on public.project_audit_events to authenticated;
-- The snapshot itself is served by get_revision_snapshot, one at a time.
grant select (project_id, revision_id, display_number, kind, name, note, lifecycle_state, schema_version, content_hash,
  stats, restored_from, created_by, creator_name, created_at, client_created_at, size_bytes)
  on public.project_revision_snapshots to authenticated;
create policy project_audit_events_select_with_access on public.project_audit_events
  for select to authenticated using (access.can_read_project(project_id));
create policy project_revision_snapshots_select_with_access on public.project_revision_snapshots
  for select to authenticated using (access.can_read_project(project_id));

-- The signed-in account's display name, as the page names its actor.
create function access.session_actor_name() returns text
language sql stable security definer
set search_path = ''
as $$
  select left(coalesce(nullif(btrim(u.raw_user_meta_data ->> 'full_name'), ''),
                       nullif(btrim(u.raw_user_meta_data ->> 'name'), ''),
                       nullif(btrim(u.raw_user_meta_data ->> 'display_name'), ''),
                       nullif(u.email, ''), 'Utente'), 80)
  from auth.users u where u.id = auth.uid()
$$;

-- A client's time, or null when it is not one (a malformed time must not fail the call).
create function access.client_time(p_value jsonb) returns timestamptz
language plpgsql immutable
set search_path = ''
as $$
begin
  if p_value is null or jsonb_typeof(p_value) <> 'string' or length(p_value #>> '{}') > 64 then
    return null;
  end if;
  return (p_value #>> '{}')::timestamptz;
exception when others then
  return null;
end
$$;

create function access.lifecycle_stage_label(p_state text) returns text
language sql immutable
set search_path = ''
as $$
  select case p_state when 'draft' then 'Bozza' when 'engineering' then 'Progettazione'
    when 'installation' then 'Installazione' when 'commissioning' then 'Collaudo' when 'as_built' then 'As-built'
    else p_state end
$$;

create function access.lifecycle_stage_index(p_state text) returns integer
language sql immutable
set search_path = ''
as $$ select array_position(array['draft', 'engineering', 'installation', 'commissioning', 'as_built'], p_state) $$;

-- Lifecycle changes need lifecycle.change (owner, org-admin). The project row's lock makes
-- concurrent calls take turns; the same event id again answers the current lifecycle.
create function public.transition_project_lifecycle(p_project_id uuid, p_to text, p_note text default null,
  p_event_id text default null)
returns jsonb
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_uid uuid := auth.uid();
  v_name text;
  v_project public.projects;
  v_from text;
  v_from_index integer;
  v_to_index integer := access.lifecycle_stage_index(p_to);
  v_note text := nullif(left(btrim(coalesce(p_note, '')), 500), '');
  v_event_id text := coalesce(p_event_id, 'evt-' || gen_random_uuid());
  v_direction text;
  v_lifecycle jsonb;
  v_now timestamptz := now();
begin
  perform access.require_project_access(p_project_id, true, 'cambiare fase');
  if not access.can_manage_project(p_project_id) then
    raise exception 'FORBIDDEN: solo proprietario o amministratore possono cambiare fase.';
  end if;
  if v_to_index is null then
    raise exception 'UNSUPPORTED_SCHEMA: la fase % non esiste.', coalesce(p_to, 'vuota');
  end if;
  if length(v_event_id) not between 1 and 200 then
    raise exception 'UNSUPPORTED_SCHEMA: identificativo di attività non valido.';
  end if;

  select * into v_project from public.projects p where p.id = p_project_id for update;
  if exists (select 1 from public.project_audit_events e where e.project_id = p_project_id and e.event_id = v_event_id) then
    return coalesce(v_project.lifecycle, '{}'::jsonb);
  end if;
  v_from := v_project.lifecycle ->> 'state';
  v_from_index := access.lifecycle_stage_index(v_from);
  if v_from_index = v_to_index then
    return v_project.lifecycle;
  end if;
  v_direction := case when v_from_index is null then null when v_to_index = v_from_index + 1 then 'forward'
                      when v_to_index > v_from_index then 'skip' else 'backward' end;
  v_name := access.session_actor_name();
  v_lifecycle := jsonb_build_object('state', p_to, 'since', to_jsonb(v_now), 'by',
    jsonb_build_object('kind', 'user', 'id', v_uid, 'name', v_name), 'note', v_note);

  update public.projects p set lifecycle = v_lifecycle where p.id = p_project_id;
  insert into public.project_audit_events (project_id, event_id, actor_id, actor_name, received_at, client_at,
    event_type, domain, target, summary, meta)
  values (p_project_id, v_event_id, v_uid, v_name, v_now, v_now, 'lifecycle_changed', 'lifecycle',
    jsonb_build_object('type', 'project', 'id', null, 'label', access.lifecycle_stage_label(p_to)),
    'Ciclo di vita: ' || coalesce(access.lifecycle_stage_label(v_from), '—') || ' → ' || access.lifecycle_stage_label(p_to)
      || case when v_direction = 'backward' then ' (riapertura)' else '' end,
    jsonb_build_object('from', v_from, 'to', p_to, 'direction', v_direction, 'note', left(v_note, 120)));
  return v_lifecycle;
end
$$;
grant execute on function public.transition_project_lifecycle(uuid, text, text, text) to authenticated;

-- The stored revision without its snapshot: what the table read and create_revision_snapshot answer.
create function access.revision_row(p_row public.project_revision_snapshots) returns jsonb
language sql immutable
set search_path = ''
as $$ select to_jsonb(p_row) - 'snapshot' $$;

-- Revisions need revision.create (the edit right). The proposed number is kept when free, else one
-- above the highest; the project row's lock makes concurrent shares take turns. The same revision
-- id again answers the stored row and writes nothing.
create function public.create_revision_snapshot(p_project_id uuid, p_revision jsonb, p_snapshot jsonb,
  p_event_id text default null)
returns jsonb
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_uid uuid := auth.uid();
  v_name text;
  v_row public.project_revision_snapshots;
  v_revision_id text;
  v_number integer;
  v_kind text;
  v_label text;
  v_schema integer;
  v_event_id text;
  v_now timestamptz := now();
begin
  perform access.require_project_access(p_project_id, true, 'creare revisioni');
  if p_revision is null or jsonb_typeof(p_revision) <> 'object' then
    raise exception 'UNSUPPORTED_SCHEMA: la revisione deve essere un oggetto JSON.';
  end if;
  if p_snapshot is null or jsonb_typeof(p_snapshot) <> 'object' then
    raise exception 'UNSUPPORTED_SCHEMA: l’istantanea deve essere un oggetto JSON.';
  end if;
  if octet_length(p_snapshot::text) > 52428800 then
    raise exception 'TOO_LARGE: l’istantanea supera il limite di 50 MB.';
  end if;
  v_revision_id := p_revision ->> 'id';
  v_kind := coalesce(p_revision ->> 'kind', 'named');
  if jsonb_typeof(p_revision -> 'id') is distinct from 'string' or length(v_revision_id) not between 1 and 200 then
    raise exception 'UNSUPPORTED_SCHEMA: revisione senza identità.';
  end if;
  if v_kind not in ('named', 'lifecycle', 'pre_restore') then
    raise exception 'UNSUPPORTED_SCHEMA: tipo di revisione % non valido.', v_kind;
  end if;
  v_schema := case when jsonb_typeof(p_revision -> 'schemaVersion') = 'number'
                    and (p_revision ->> 'schemaVersion')::numeric between 1 and 1000
                   then (p_revision ->> 'schemaVersion')::numeric::integer end;
  if v_schema is null then
    raise exception 'UNSUPPORTED_SCHEMA: la versione dati della revisione non è supportata.';
  end if;
  v_event_id := coalesce(p_event_id, 'evt-' || v_revision_id);
  if length(v_event_id) not between 1 and 200 then
    raise exception 'UNSUPPORTED_SCHEMA: identificativo di attività non valido.';
  end if;

  perform 1 from public.projects p where p.id = p_project_id for update;
  select * into v_row from public.project_revision_snapshots r
  where r.project_id = p_project_id and r.revision_id = v_revision_id;
  if found then
    return access.revision_row(v_row);
  end if;

  v_number := case when jsonb_typeof(p_revision -> 'number') = 'number'
                    and (p_revision ->> 'number')::numeric between 1 and 2147483646
                   then floor((p_revision ->> 'number')::numeric)::integer end;
  if v_number is null or exists (select 1 from public.project_revision_snapshots r
                                 where r.project_id = p_project_id and r.display_number = v_number) then
    select coalesce(max(r.display_number), 0) + 1 into v_number
    from public.project_revision_snapshots r where r.project_id = p_project_id;
  end if;
  v_name := access.session_actor_name();

  insert into public.project_revision_snapshots (project_id, revision_id, display_number, kind, name, note,
    lifecycle_state, schema_version, content_hash, stats, restored_from, created_by, creator_name, created_at,
    client_created_at, size_bytes, snapshot)
  values (p_project_id, v_revision_id, v_number, v_kind,
    left(btrim(coalesce(p_revision ->> 'name', '')), 120),
    left(btrim(coalesce(p_revision ->> 'note', '')), 1000),
    case when access.lifecycle_stage_index(p_revision ->> 'lifecycleState') is not null then p_revision ->> 'lifecycleState' end,
    v_schema,
    left(p_revision ->> 'contentHash', 64),
    case when jsonb_typeof(p_revision -> 'stats') = 'object' then p_revision -> 'stats' end,
    left(p_revision ->> 'restoredFrom', 200),
    v_uid, v_name, v_now, access.client_time(p_revision -> 'createdAt'), octet_length(p_snapshot::text), p_snapshot)
  returning * into v_row;

  v_label := 'R' || v_number || case when v_row.name <> '' then ' — ' || v_row.name else '' end;
  insert into public.project_audit_events (project_id, event_id, actor_id, actor_name, received_at, client_at,
    event_type, domain, target, summary, meta)
  values (p_project_id, v_event_id, v_uid, v_name, v_now, v_row.client_created_at,
    case when v_kind = 'pre_restore' then 'revision_checkpoint' else 'revision_created' end, 'revision',
    jsonb_build_object('type', 'revision', 'id', v_revision_id, 'label', v_label),
    case when v_kind = 'pre_restore' then 'Checkpoint automatico ' || v_label || ' (prima del ripristino)'
         else 'Revisione creata: ' || v_label end,
    case when v_kind = 'pre_restore' then jsonb_build_object('number', v_number, 'kind', v_kind)
         else jsonb_build_object('number', v_number, 'kind', v_kind, 'lifecycleState', v_row.lifecycle_state) end)
  on conflict (project_id, event_id) do nothing;
  return access.revision_row(v_row);
end
$$;
grant execute on function public.create_revision_snapshot(uuid, jsonb, jsonb, text) to authenticated;

-- Any reader of the project may load one of its snapshots.
create function public.get_revision_snapshot(p_project_id uuid, p_revision_id text)
returns jsonb
language plpgsql stable security definer
set search_path = ''
as $$
begin
  perform access.require_project_access(p_project_id, false, 'leggere le revisioni');
  return (select jsonb_build_object('snapshot', r.snapshot, 'schema_version', r.schema_version)
          from public.project_revision_snapshots r
          where r.project_id = p_project_id and r.revision_id = p_revision_id);
end
$$;
grant execute on function public.get_revision_snapshot(uuid, text) to authenticated;

-- The page's own events, with the edit right. Idempotent per project and event id: a row already
-- there changes only when it is the caller's, of the same type, and the sent count is higher.
-- The types the server records itself are refused, so nobody can forge or overwrite them.
create function public.append_project_audit_events(p_project_id uuid, p_events jsonb)
returns jsonb
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_uid uuid := auth.uid();
  v_name text;
  v_event jsonb;
  v_count integer;
  v_answer jsonb := '[]'::jsonb;
  v_row record;
  v_now timestamptz := now();
begin
  perform access.require_project_access(p_project_id, true, 'registrare attività');
  if p_events is null or jsonb_typeof(p_events) <> 'array' then
    raise exception 'UNSUPPORTED_SCHEMA: le attività devono essere un elenco JSON.';
  end if;
  if octet_length(p_events::text) > 52428800 then
    raise exception 'TOO_LARGE: le attività superano il limite di 50 MB.';
  end if;
  for v_event in select e from jsonb_array_elements(p_events) e loop
    if jsonb_typeof(v_event) <> 'object'
       or jsonb_typeof(v_event -> 'id') is distinct from 'string' or length(v_event ->> 'id') not between 1 and 200
       or jsonb_typeof(v_event -> 'type') is distinct from 'string' or length(v_event ->> 'type') not between 1 and 200
       or jsonb_typeof(v_event -> 'domain') is distinct from 'string' or length(v_event ->> 'domain') not between 1 and 200
       or coalesce(jsonb_typeof(v_event -> 'target'), 'null') not in ('null', 'object')
       or coalesce(jsonb_typeof(v_event -> 'meta'), 'null') not in ('null', 'object') then
      raise exception 'UNSUPPORTED_SCHEMA: attività non valida.';
    end if;
    if v_event ->> 'type' in ('lifecycle_changed', 'revision_created', 'revision_checkpoint')
       or v_event ->> 'domain' = 'lifecycle' then
      raise exception 'FORBIDDEN: le attività di tipo % sono registrate dal server.', v_event ->> 'type';
    end if;
  end loop;

  v_name := access.session_actor_name();
  for v_event in select e from jsonb_array_elements(p_events) e loop
    v_count := case when jsonb_typeof(v_event -> 'count') = 'number'
                     and (v_event ->> 'count')::numeric between 1 and 2147483647
                    then floor((v_event ->> 'count')::numeric)::integer else 1 end;
    insert into public.project_audit_events as e (project_id, event_id, actor_id, actor_name, received_at, client_at,
      last_at, event_count, event_type, domain, target, summary, meta, coalesce_key)
    values (p_project_id, v_event ->> 'id', v_uid, v_name, v_now, access.client_time(v_event -> 'at'),
      case when v_count > 1 then v_now end, v_count, v_event ->> 'type', v_event ->> 'domain',
      case when jsonb_typeof(v_event -> 'target') = 'object' then v_event -> 'target' end,
      coalesce(v_event ->> 'summary', ''),
      case when jsonb_typeof(v_event -> 'meta') = 'object' then v_event -> 'meta' else '{}'::jsonb end,
      case when jsonb_typeof(v_event -> 'coalesce') = 'string' then v_event ->> 'coalesce' end)
    on conflict (project_id, event_id) do update
      set event_count = excluded.event_count, last_at = v_now, summary = excluded.summary, meta = excluded.meta
      where e.actor_id = v_uid and e.event_type = excluded.event_type and excluded.event_count > e.event_count
    returning e.event_id, e.seq, e.event_count into v_row;
    if v_row.event_id is not null then
      v_answer := v_answer || jsonb_build_object('event_id', v_row.event_id, 'seq', v_row.seq, 'event_count', v_row.event_count);
    end if;
    v_row := null;
  end loop;
  return v_answer;
end
$$;
grant execute on function public.append_project_audit_events(uuid, jsonb) to authenticated;
