-- The stand-in's DWG converter. A finalized drawing source is converted to DXF by an engine named in
-- the server's settings; the outcome is kept on the source's row, and the DXF is stored as a file of
-- the project under a kind of its own, which uploads cannot take. The three columns change only
-- through the converter's functions below, which neither `anon` nor `authenticated` may run: a
-- member who could would point everyone's drawing at any file.
alter table public.project_files
  add column conversion_status text check (conversion_status in ('converting', 'ready', 'failed', 'unsupported')),
  add column converted_file_id uuid references public.project_files (id) on delete set null,
  add column metadata jsonb not null default '{}'::jsonb check (jsonb_typeof(metadata) = 'object');

alter table public.project_files drop constraint project_files_file_kind_check;
alter table public.project_files add constraint project_files_file_kind_check
  check (file_kind in ('drawing_source', 'drawing_raster', 'drawing_geometry', 'project_logo', 'drawing_converted'));

-- Uploads keep to the kinds the page sends: the converter's output is made only by the converter.
create or replace function files.begin_upload(p_project_id uuid, p_file_kind text, p_mime_type text, p_original_name text,
                                              p_size_bytes bigint, p_nonce_hash text, p_expires_at timestamptz)
returns table (file_id uuid, object_key text)
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_id uuid := gen_random_uuid();
  v_key text;
begin
  if p_file_kind is null or p_file_kind not in ('drawing_source', 'drawing_raster', 'drawing_geometry', 'project_logo') then
    raise exception 'BAD_REQUEST: fileKind non è un tipo di file previsto.';
  end if;
  perform access.require_project_access(p_project_id, true, 'caricare file nel progetto');
  v_key := 'projects/' || p_project_id || '/' || v_id;
  insert into public.project_files (id, project_id, file_kind, mime_type, original_name, declared_size, object_key,
                                    created_by)
  values (v_id, p_project_id, p_file_kind, p_mime_type, p_original_name, p_size_bytes, v_key, auth.uid());
  insert into files.upload_grants (nonce_hash, file_id, expires_at) values (p_nonce_hash, v_id, p_expires_at);
  return query select v_id, v_key;
end
$$;

-- Finalize asks this first, without a lock, before the service reads the stored bytes: a caller
-- who may not finalize the file is refused without costing a read of up to the upload limit.
-- begin_finalize checks the right again under its lock.
create function files.check_finalize(p_file_id uuid) returns text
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
  if v_file.id is null or not access.can_read_project(v_file.project_id) then
    raise exception 'NOT_FOUND: file % non trovato.', p_file_id;
  end if;
  if not access.can_edit_project(v_file.project_id) then
    raise exception 'FORBIDDEN: il tuo ruolo in questo progetto non permette di caricare file.';
  end if;
  return v_file.file_kind;
end
$$;
revoke all on function files.check_finalize(uuid) from public;
grant execute on function files.check_finalize(uuid) to authenticated;

-- The converter's own functions: run by the service on its privileged connection only.

-- Sources waiting for the converter: finalized and never started, or cut short by a stop.
create function files.conversion_waiting() returns table (file_id uuid)
language sql stable security definer
set search_path = ''
as $$
  select f.id from public.project_files f
  where f.file_kind = 'drawing_source' and f.status = 'ready' and (f.conversion_status is null or f.conversion_status = 'converting')
  order by f.finalized_at, f.id
$$;

-- Marks one source as converting; answers where its bytes are and the id its DXF will take, or
-- nothing when the file is not a source waiting for conversion.
create function files.conversion_begin(p_file_id uuid) returns table (object_key text, output_id uuid)
language plpgsql volatile security definer
set search_path = ''
as $$
begin
  return query
  with started as (
    update public.project_files f
    set conversion_status = 'converting', converted_file_id = null, metadata = f.metadata - 'conversionError'
    where f.id = p_file_id and f.file_kind = 'drawing_source' and f.status = 'ready'
      and (f.conversion_status is null or f.conversion_status = 'converting')
    returning f.object_key
  )
  select s.object_key, gen_random_uuid() from started s;
end
$$;

-- The DXF is on disk under its id: record it as a file of the project and the source as ready.
create function files.conversion_ready(p_file_id uuid, p_output_id uuid, p_size_bytes bigint, p_content_hash text) returns void
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_source public.project_files;
begin
  select * into v_source from public.project_files f where f.id = p_file_id and f.conversion_status = 'converting' for update;
  if v_source.id is null then
    raise exception 'CONFLICT: il file % non è in conversione.', p_file_id;
  end if;
  insert into public.project_files (id, project_id, file_kind, mime_type, original_name, declared_size, size_bytes,
                                    content_hash, object_key, status, uploaded_at, finalized_at)
  values (p_output_id, v_source.project_id, 'drawing_converted', 'application/dxf',
          left(regexp_replace(coalesce(v_source.original_name, 'drawing'), '\.dwg$', '', 'i'), 250) || '.dxf',
          p_size_bytes, p_size_bytes, p_content_hash, 'projects/' || v_source.project_id || '/' || p_output_id, 'ready', now(), now());
  update public.project_files f
  set conversion_status = 'ready', converted_file_id = p_output_id,
      metadata = f.metadata || jsonb_build_object('convertedBytes', p_size_bytes, 'convertedAt', now())
  where f.id = p_file_id;
end
$$;

-- A conversion that did not give a DXF: `failed`, or `unsupported` for bytes the converter does not take.
create function files.conversion_fail(p_file_id uuid, p_status text, p_error text) returns void
language plpgsql volatile security definer
set search_path = ''
as $$
begin
  if p_status not in ('failed', 'unsupported') then
    raise exception 'BAD_REQUEST: stato di conversione non previsto: %', p_status;
  end if;
  update public.project_files f
  set conversion_status = p_status, converted_file_id = null,
      metadata = f.metadata || jsonb_build_object('conversionError', left(coalesce(p_error, ''), 500))
  where f.id = p_file_id and f.conversion_status = 'converting';
end
$$;

revoke all on function files.conversion_waiting() from public, anon, authenticated;
revoke all on function files.conversion_begin(uuid) from public, anon, authenticated;
revoke all on function files.conversion_ready(uuid, uuid, bigint, text) from public, anon, authenticated;
revoke all on function files.conversion_fail(uuid, text, text) from public, anon, authenticated;
