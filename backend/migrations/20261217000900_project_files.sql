-- Project files kept by the file service: the metadata here, the bytes on the service's disk.
-- Rows change only through the `files` functions, which the file service calls under the
-- caller's identity; the REST front cannot name them (they are outside the exposed schema).
create table public.project_files (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  file_kind text not null check (file_kind in ('drawing_source', 'drawing_raster', 'drawing_geometry', 'project_logo')),
  mime_type text not null check (length(mime_type) between 1 and 255),
  original_name text check (length(original_name) <= 255),
  declared_size bigint not null check (declared_size >= 0),
  size_bytes bigint check (size_bytes >= 0),
  content_hash text check (content_hash ~ '^[0-9a-f]{64}$'),
  object_key text not null unique,
  status text not null default 'pending' check (status in ('pending', 'uploaded', 'ready')),
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  uploaded_at timestamptz,
  finalized_at timestamptz
);
create index project_files_project_id_idx on public.project_files (project_id);

alter table public.project_files enable row level security;
grant select on public.project_files to authenticated;
create policy project_files_select_with_access on public.project_files
  for select to authenticated using (access.can_read_project(project_id));

create schema files;
revoke all on schema files from public;
grant usage on schema files to anon, authenticated;

-- One signed upload address, by the digest of its nonce; consumed by the first PUT.
create table files.upload_grants (
  nonce_hash text primary key,
  file_id uuid not null references public.project_files (id) on delete cascade,
  expires_at timestamptz not null,
  used_at timestamptz
);
alter table files.upload_grants enable row level security;

create function files.begin_upload(p_project_id uuid, p_file_kind text, p_mime_type text, p_original_name text,
                                   p_size_bytes bigint, p_nonce_hash text, p_expires_at timestamptz)
returns table (file_id uuid, object_key text)
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_id uuid := gen_random_uuid();
  v_key text;
begin
  perform access.require_project_access(p_project_id, true, 'caricare file nel progetto');
  v_key := 'projects/' || p_project_id || '/' || v_id;
  insert into public.project_files (id, project_id, file_kind, mime_type, original_name, declared_size, object_key,
                                    created_by)
  values (v_id, p_project_id, p_file_kind, p_mime_type, p_original_name, p_size_bytes, v_key, auth.uid());
  insert into files.upload_grants (nonce_hash, file_id, expires_at) values (p_nonce_hash, v_id, p_expires_at);
  return query select v_id, v_key;
end
$$;
grant execute on function files.begin_upload(uuid, text, text, text, bigint, text, timestamptz) to authenticated;

-- The PUT of a signed address (no user: the signature was checked by the service). True when the
-- grant was unused, unexpired and its file still waits for bytes; the grant is then spent.
create function files.accept_upload(p_file_id uuid, p_nonce_hash text) returns boolean
language plpgsql volatile security definer
set search_path = ''
as $$
begin
  update files.upload_grants g set used_at = now()
  where g.nonce_hash = p_nonce_hash and g.file_id = p_file_id and g.used_at is null and g.expires_at > now();
  if not found then
    return false;
  end if;
  update public.project_files f set status = 'uploaded', uploaded_at = now()
  where f.id = p_file_id and f.status = 'pending';
  return found;
end
$$;
grant execute on function files.accept_upload(uuid, text) to anon;

-- Locks the file for finalizing and checks the caller may; answers what to check the bytes against.
create function files.begin_finalize(p_file_id uuid)
returns table (object_key text, declared_size bigint)
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_file public.project_files;
begin
  if auth.uid() is null then
    raise exception 'AUTH: accedi per gestire i file del progetto.';
  end if;
  select * into v_file from public.project_files f where f.id = p_file_id for update;
  if v_file.id is null or not access.can_read_project(v_file.project_id) then
    raise exception 'NOT_FOUND: file % non trovato.', p_file_id;
  end if;
  if not access.can_edit_project(v_file.project_id) then
    raise exception 'FORBIDDEN: il tuo ruolo in questo progetto non permette di caricare file.';
  end if;
  if v_file.status = 'pending' then
    raise exception 'CONFLICT: i byte del file non sono ancora stati caricati.';
  end if;
  if v_file.status = 'ready' then
    raise exception 'CONFLICT: il file è già stato confermato.';
  end if;
  return query select v_file.object_key, v_file.declared_size;
end
$$;
grant execute on function files.begin_finalize(uuid) to authenticated;

create function files.complete_finalize(p_file_id uuid, p_size_bytes bigint, p_content_hash text) returns void
language plpgsql volatile security definer
set search_path = ''
as $$
begin
  update public.project_files f
  set status = 'ready', size_bytes = p_size_bytes, content_hash = p_content_hash, finalized_at = now()
  where f.id = p_file_id and f.status = 'uploaded';
  if not found then
    raise exception 'CONFLICT: il file non è in attesa di conferma.';
  end if;
  update files.upload_grants g set used_at = now() where g.file_id = p_file_id and g.used_at is null;
end
$$;
grant execute on function files.complete_finalize(uuid, bigint, text) to authenticated;

create function files.download_target(p_file_id uuid) returns table (object_key text, mime_type text)
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_file public.project_files;
begin
  if auth.uid() is null then
    raise exception 'AUTH: accedi per gestire i file del progetto.';
  end if;
  select * into v_file from public.project_files f where f.id = p_file_id;
  if v_file.id is null or v_file.status <> 'ready' or not access.can_read_project(v_file.project_id) then
    raise exception 'NOT_FOUND: file % non trovato.', p_file_id;
  end if;
  return query select v_file.object_key, v_file.mime_type;
end
$$;
grant execute on function files.download_target(uuid) to authenticated;

-- The GET of a signed download address (no user: the signature was checked by the service).
create function files.signed_download(p_file_id uuid) returns table (object_key text, mime_type text)
language sql stable security definer
set search_path = ''
as $$
  select f.object_key, f.mime_type from public.project_files f where f.id = p_file_id and f.status = 'ready'
$$;
grant execute on function files.signed_download(uuid) to anon;
