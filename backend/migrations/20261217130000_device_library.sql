-- The user device library in the cloud: entries per library scope, the tombstones their deletions
-- leave, and product images of a scope (rows here, bytes on the file service's disk).
--
-- Rights (our choice): the scope "acct:<id>" belongs to that account alone, "org:<id>" to every
-- member of the organisation whatever the role; both to read and to write. Anonymous callers have
-- no right at all. Writes need the current terms accepted.

-- The scopes the caller may read and write. Policies call it inside a sub-select, so it runs once
-- per statement rather than once per row.
create function access.library_scopes() returns text[]
language sql stable security definer
set search_path = ''
as $$
  select case when auth.uid() is null then '{}'::text[] else
    array['acct:' || auth.uid()::text] ||
    coalesce((select array_agg('org:' || m.organization_id::text) from public.organization_members m
              where m.user_id = auth.uid()), '{}'::text[])
  end
$$;
grant execute on function access.library_scopes() to authenticated;

create table public.device_library_entries (
  id uuid primary key default gen_random_uuid(),
  scope_key text not null check (scope_key ~ '^(acct|org):[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'),
  entry_kind text not null check (entry_kind in ('custom_device', 'device_type_override', 'port_type_override',
                                                 'rack_accessory_type_override', 'device_type_history')),
  entry_id text not null check (entry_id <> '' and entry_id <> '__proto__' and length(entry_id) <= 500),
  data jsonb not null check (jsonb_typeof(data) = 'object'),
  created_by uuid default auth.uid() references auth.users (id) on delete set null,
  updated_at timestamptz not null default clock_timestamp(),
  unique (scope_key, entry_kind, entry_id)
);

-- One row per distinct content a key had when it was deleted; the server writes them, no caller.
create table public.device_library_tombstones (
  id bigint generated always as identity primary key,
  scope_key text not null,
  entry_kind text not null,
  entry_id text not null,
  deleted_data jsonb not null,
  -- jsonb's text form is canonical, so equal contents give equal digests.
  content_hash text not null generated always as (md5(deleted_data::text)) stored,
  deleted_at timestamptz not null default now(),
  unique (scope_key, entry_kind, entry_id, content_hash)
);
create index device_library_tombstones_key_idx
  on public.device_library_tombstones (scope_key, entry_kind, entry_id, id);

alter table public.device_library_entries enable row level security;
grant select, delete on public.device_library_entries to authenticated;
-- `updated_at` may be sent (the client does) but the server sets it.
grant insert (scope_key, entry_kind, entry_id, data, created_by, updated_at) on public.device_library_entries to authenticated;
grant update (data, updated_at) on public.device_library_entries to authenticated;
create policy device_library_entries_select_scope on public.device_library_entries
  for select to authenticated using (scope_key = any ((select access.library_scopes())::text[]));
create policy device_library_entries_insert_scope on public.device_library_entries
  for insert to authenticated
  with check (scope_key = any ((select access.library_scopes())::text[]) and created_by = (select auth.uid()));
create policy device_library_entries_update_scope on public.device_library_entries
  for update to authenticated
  using (scope_key = any ((select access.library_scopes())::text[]))
  with check (scope_key = any ((select access.library_scopes())::text[]));
create policy device_library_entries_delete_scope on public.device_library_entries
  for delete to authenticated using (scope_key = any ((select access.library_scopes())::text[]));

alter table public.device_library_tombstones enable row level security;
grant select on public.device_library_tombstones to authenticated;
create policy device_library_tombstones_select_scope on public.device_library_tombstones
  for select to authenticated using (scope_key = any ((select access.library_scopes())::text[]));

create trigger device_library_entries_terms before insert or update or delete on public.device_library_entries
  for each statement execute function access.enforce_current_terms();

-- Product images of a scope. Only the file service reaches them, through the functions below.
create table files.library_images (
  id uuid primary key default gen_random_uuid(),
  scope_key text not null check (scope_key ~ '^(acct|org):[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'),
  mime_type text not null check (mime_type in ('image/png', 'image/jpeg')),
  width_px integer not null check (width_px > 0),
  height_px integer not null check (height_px > 0),
  size_bytes integer not null check (size_bytes between 1 and 3145728),
  copied_from uuid,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now()
);
create index library_images_scope_idx on files.library_images (scope_key);
alter table files.library_images enable row level security;

-- The asset ids an entry's data refers to: the front and rear photos, also inside a history
-- entry's snapshot. Values that are not text count too, so they are refused.
create function access.library_image_refs(p_data jsonb) returns text[]
language sql immutable
set search_path = ''
as $$
  select coalesce(array_agg(case jsonb_typeof(v) when 'string' then v #>> '{}' else v::text end), '{}'::text[])
  from unnest(array[p_data #> '{images,front,assetId}', p_data #> '{images,rear,assetId}',
                    p_data #> '{snapshot,images,front,assetId}', p_data #> '{snapshot,images,rear,assetId}']) v
  where v is not null and jsonb_typeof(v) <> 'null'
$$;

-- Whether every image an entry's data shows is an image of the entry's scope.
create function access.library_images_belong(p_data jsonb, p_scope_key text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce(bool_and(
           ref ~ '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
           and exists (select 1 from files.library_images i where i.id::text = ref and i.scope_key = p_scope_key)), true)
  from unnest(access.library_image_refs(p_data)) ref
$$;
grant execute on function access.library_image_refs(jsonb), access.library_images_belong(jsonb, text) to authenticated;

-- Every write of an entry: the server's own `updated_at` (strictly growing per row, even within one
-- transaction or one microsecond, so a conditional write never matches a newer version), no
-- plain insert of a key the cloud recorded as deleted, and only images of the entry's own scope.
-- It runs as the caller: tombstones are read under the caller's rights, so a write into a scope not
-- the caller's sees none and meets row security; re-creation runs as the procedure's owner and
-- passes.
create function access.device_library_entry_write() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if tg_op = 'INSERT' then
    new.updated_at := clock_timestamp();
  else
    new.updated_at := greatest(clock_timestamp(), old.updated_at + interval '1 microsecond');
  end if;
  if tg_op = 'INSERT' and current_user in ('anon', 'authenticated') and exists (
       select 1 from public.device_library_tombstones t
       where t.scope_key = new.scope_key and t.entry_kind = new.entry_kind and t.entry_id = new.entry_id)
     -- A live key answers 23505 below, as it would without tombstones.
     and not exists (
       select 1 from public.device_library_entries e
       where e.scope_key = new.scope_key and e.entry_kind = new.entry_kind and e.entry_id = new.entry_id) then
    raise exception using errcode = 'P0001',
      message = 'device_library_resurrection_refused: ' || new.entry_kind || '/' || left(new.entry_id, 200) ||
                ' è stato eliminato dal cloud; per ricrearlo usa recreate_device_library_entry.';
  end if;
  if not access.library_images_belong(new.data, new.scope_key) then
    raise exception using errcode = 'P0001',
      message = 'library_image_ref_invalid: un’immagine di ' || new.entry_kind || '/' || left(new.entry_id, 200) ||
                ' non appartiene a questa libreria.';
  end if;
  return new;
end
$$;
create trigger device_library_entries_write before insert or update on public.device_library_entries
  for each row execute function access.device_library_entry_write();

create function access.device_library_entry_deleted() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  insert into public.device_library_tombstones (scope_key, entry_kind, entry_id, deleted_data)
  values (old.scope_key, old.entry_kind, old.entry_id, old.data)
  on conflict (scope_key, entry_kind, entry_id, content_hash) do nothing;
  return null;
end
$$;
create trigger device_library_entries_deleted after delete on public.device_library_entries
  for each row execute function access.device_library_entry_deleted();

-- Re-creates a key the cloud recorded as deleted: the insert that the write trigger refuses to a
-- plain insert. The tombstones stay, so every version ever deleted is still known as deleted; a
-- key that is live answers 23505 like a plain insert.
create function public.recreate_device_library_entry(p_scope_key text, p_entry_kind text, p_entry_id text, p_data jsonb)
returns timestamptz
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_uid uuid := auth.uid();
  v_at timestamptz;
begin
  if v_uid is null then
    raise exception 'AUTH: accedi per salvare la libreria nel cloud.';
  end if;
  perform access.require_current_terms();
  if p_scope_key is null or not (p_scope_key = any (access.library_scopes())) then
    raise exception using errcode = '42501', message = 'FORBIDDEN: non puoi scrivere in questa libreria.';
  end if;
  insert into public.device_library_entries (scope_key, entry_kind, entry_id, data, created_by)
  values (p_scope_key, p_entry_kind, p_entry_id, p_data, v_uid)
  returning updated_at into v_at;
  return v_at;
end
$$;
grant execute on function public.recreate_device_library_entry(text, text, text, jsonb) to authenticated;

-- The file service's image calls, under the caller's identity. Refusals start with the prefixes
-- the service turns into statuses: AUTH: 401, FORBIDDEN: 403, NOT_FOUND: 404.
create function access.require_library_write(p_scope_key text) returns void
language plpgsql stable security definer
set search_path = ''
as $$
begin
  if auth.uid() is null then
    raise exception 'AUTH: accedi per usare le immagini dei prodotti.';
  end if;
  perform access.require_current_terms();
  if p_scope_key is null or not (p_scope_key = any (access.library_scopes())) then
    raise exception 'FORBIDDEN: non puoi aggiungere immagini a questa libreria.';
  end if;
end
$$;

-- The row of an image the caller may read; unknown and unreadable look the same.
create function access.readable_library_image(p_asset_id uuid) returns files.library_images
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_image files.library_images;
begin
  if auth.uid() is null then
    raise exception 'AUTH: accedi per usare le immagini dei prodotti.';
  end if;
  select * into v_image from files.library_images i where i.id = p_asset_id;
  if v_image.id is null or not (v_image.scope_key = any (access.library_scopes())) then
    raise exception 'NOT_FOUND: immagine non trovata.';
  end if;
  return v_image;
end
$$;

create function files.library_image_upload(p_scope_key text, p_mime_type text, p_width_px integer, p_height_px integer,
                                           p_size_bytes integer) returns uuid
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_id uuid;
begin
  perform access.require_library_write(p_scope_key);
  insert into files.library_images (scope_key, mime_type, width_px, height_px, size_bytes, created_by)
  values (p_scope_key, p_mime_type, p_width_px, p_height_px, p_size_bytes, auth.uid())
  returning id into v_id;
  return v_id;
end
$$;
grant execute on function files.library_image_upload(text, text, integer, integer, integer) to authenticated;

create function files.library_image_source(p_asset_id uuid) returns table (scope_key text, mime_type text)
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_image files.library_images := access.readable_library_image(p_asset_id);
begin
  return query select v_image.scope_key, v_image.mime_type;
end
$$;
grant execute on function files.library_image_source(uuid) to authenticated;

create function files.library_image_copy(p_asset_id uuid, p_dest_scope text)
returns table (asset_id uuid, source_id uuid, width_px integer, height_px integer)
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_source files.library_images := access.readable_library_image(p_asset_id);
  v_id uuid;
begin
  perform access.require_library_write(p_dest_scope);
  insert into files.library_images (scope_key, mime_type, width_px, height_px, size_bytes, copied_from, created_by)
  values (p_dest_scope, v_source.mime_type, v_source.width_px, v_source.height_px, v_source.size_bytes,
          v_source.id, auth.uid())
  returning id into v_id;
  return query select v_id, v_source.id, v_source.width_px, v_source.height_px;
end
$$;
grant execute on function files.library_image_copy(uuid, text) to authenticated;
