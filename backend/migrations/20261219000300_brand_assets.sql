-- Brand logos of organisations and clients, kept by the file service. The rows live in the
-- unexposed `files` schema and change only through the functions below, which the file service
-- calls under the caller's identity. A scope key names what the logo is for: "org:<id>" (the
-- organisation's, or a client's not created yet) or "client:<id>"; either way the asset belongs to
-- one organisation, whose owners and admins upload and whose members download.
create table files.brand_assets (
  id uuid primary key,
  organization_id uuid not null references public.organizations (id) on delete cascade,
  client_id uuid references public.clients (id) on delete cascade,
  mime_type text not null check (mime_type in ('image/png', 'image/jpeg')),
  size_bytes bigint check (size_bytes >= 0),
  content_hash text check (content_hash ~ '^[0-9a-f]{64}$'),
  status text not null default 'pending' check (status in ('pending', 'uploaded', 'ready')),
  created_by uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now(),
  uploaded_at timestamptz,
  finalized_at timestamptz
);
create index brand_assets_organization_id_idx on files.brand_assets (organization_id);
alter table files.brand_assets enable row level security;

create table files.brand_upload_grants (
  nonce_hash text primary key,
  asset_id uuid not null references files.brand_assets (id) on delete cascade,
  expires_at timestamptz not null,
  used_at timestamptz
);
alter table files.brand_upload_grants enable row level security;

-- The organisation a scope key belongs to; null for a key of no known organisation or client.
create function files.brand_scope_organization(p_scope_key text, out organization_id uuid, out client_id uuid)
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_match text[];
begin
  v_match := regexp_match(coalesce(p_scope_key, ''),
    '^(org|client):([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})$');
  if v_match is null then
    raise exception using errcode = '22023', message = 'scopeKey deve essere "org:" o "client:" seguito da un identificativo.';
  end if;
  if v_match[1] = 'org' then
    select o.id into organization_id from public.organizations o where o.id = v_match[2]::uuid;
  else
    select c.organization_id, c.id into organization_id, client_id from public.clients c where c.id = v_match[2]::uuid;
  end if;
end
$$;

create function files.begin_brand_upload(p_scope_key text, p_mime_type text, p_nonce_hash text, p_expires_at timestamptz)
returns table (asset_id uuid, object_key text)
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_scope record;
  v_id uuid := gen_random_uuid();
begin
  if auth.uid() is null then
    raise exception 'AUTH: accedi per gestire i loghi.';
  end if;
  perform access.require_current_terms();
  select * into v_scope from files.brand_scope_organization(p_scope_key);
  if v_scope.organization_id is null or access.org_role(v_scope.organization_id) is null then
    raise exception 'NOT_FOUND: % non trovato.', p_scope_key;
  end if;
  if access.org_role(v_scope.organization_id) not in ('owner', 'admin') then
    raise exception 'FORBIDDEN: solo proprietari e amministratori dell’organizzazione possono caricare loghi.';
  end if;
  insert into files.brand_assets (id, organization_id, client_id, mime_type, created_by)
  values (v_id, v_scope.organization_id, v_scope.client_id, p_mime_type, auth.uid());
  insert into files.brand_upload_grants (nonce_hash, asset_id, expires_at) values (p_nonce_hash, v_id, p_expires_at);
  return query select v_id, 'brand/' || v_scope.organization_id || '/' || v_id;
end
$$;
grant execute on function files.begin_brand_upload(text, text, text, timestamptz) to authenticated;

-- The PUT of a signed address (no user: the signature was checked by the service).
create function files.accept_brand_upload(p_asset_id uuid, p_nonce_hash text) returns boolean
language plpgsql volatile security definer
set search_path = ''
as $$
begin
  update files.brand_upload_grants g set used_at = now()
  where g.nonce_hash = p_nonce_hash and g.asset_id = p_asset_id and g.used_at is null and g.expires_at > now();
  if not found then
    return false;
  end if;
  update files.brand_assets a set status = 'uploaded', uploaded_at = now() where a.id = p_asset_id and a.status = 'pending';
  return found;
end
$$;
grant execute on function files.accept_brand_upload(uuid, text) to anon;

-- Locks the asset for finalizing; only its uploader may. Answers the declared type.
create function files.begin_brand_finalize(p_asset_id uuid) returns table (mime_type text)
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_asset files.brand_assets;
begin
  if auth.uid() is null then
    raise exception 'AUTH: accedi per gestire i loghi.';
  end if;
  select * into v_asset from files.brand_assets a where a.id = p_asset_id for update;
  if v_asset.id is null or v_asset.created_by <> auth.uid() then
    raise exception 'NOT_FOUND: logo % non trovato.', p_asset_id;
  end if;
  if v_asset.status = 'pending' then
    raise exception 'CONFLICT: i byte del logo non sono ancora stati caricati.';
  end if;
  if v_asset.status = 'ready' then
    raise exception 'CONFLICT: il logo è già stato confermato.';
  end if;
  return query select v_asset.mime_type;
end
$$;
grant execute on function files.begin_brand_finalize(uuid) to authenticated;

create function files.complete_brand_finalize(p_asset_id uuid, p_size_bytes bigint, p_content_hash text) returns void
language plpgsql volatile security definer
set search_path = ''
as $$
begin
  update files.brand_assets a
  set status = 'ready', size_bytes = p_size_bytes, content_hash = p_content_hash, finalized_at = now()
  where a.id = p_asset_id and a.status = 'uploaded' and a.created_by = auth.uid();
  if not found then
    raise exception 'CONFLICT: il logo non è in attesa di conferma.';
  end if;
end
$$;
grant execute on function files.complete_brand_finalize(uuid, bigint, text) to authenticated;

-- Bytes that are not what they were declared to be: the asset goes (its uploader's call only).
create function files.drop_brand_asset(p_asset_id uuid) returns void
language sql volatile security definer
set search_path = ''
as $$
  delete from files.brand_assets a where a.id = p_asset_id and a.status = 'uploaded' and a.created_by = auth.uid()
$$;
grant execute on function files.drop_brand_asset(uuid) to authenticated;

-- A finalized asset of one of the caller's organisations; anything else is the same "not found".
create function files.brand_download_target(p_asset_id uuid) returns table (mime_type text)
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_asset files.brand_assets;
begin
  if auth.uid() is null then
    raise exception 'AUTH: accedi per gestire i loghi.';
  end if;
  select * into v_asset from files.brand_assets a where a.id = p_asset_id;
  if v_asset.id is null or v_asset.status <> 'ready' or access.org_role(v_asset.organization_id) is null then
    raise exception 'NOT_FOUND: logo % non trovato.', p_asset_id;
  end if;
  return query select v_asset.mime_type;
end
$$;
grant execute on function files.brand_download_target(uuid) to authenticated;

-- The GET of a signed download address (no user: the signature was checked by the service).
create function files.signed_brand_download(p_asset_id uuid) returns table (mime_type text)
language sql stable security definer
set search_path = ''
as $$
  select a.mime_type from files.brand_assets a where a.id = p_asset_id and a.status = 'ready'
$$;
grant execute on function files.signed_brand_download(uuid) to anon;
