-- Organisations and their members (roles owner, admin, member).
create table public.organizations (
  id uuid primary key default gen_random_uuid(),
  name text not null check (length(btrim(name)) between 1 and 200),
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  legal_name text check (length(legal_name) <= 300),
  vat_number text check (length(vat_number) <= 64),
  tax_code text check (length(tax_code) <= 64),
  country text check (length(country) <= 100),
  address_line1 text check (length(address_line1) <= 300),
  address_line2 text check (length(address_line2) <= 300),
  postal_code text check (length(postal_code) <= 32),
  city text check (length(city) <= 200),
  province_or_region text check (length(province_or_region) <= 200),
  contact_email text check (length(contact_email) <= 254),
  contact_phone text check (length(contact_phone) <= 64),
  website text check (length(website) <= 500),
  pec text check (length(pec) <= 254),
  logo_asset_id text check (length(logo_asset_id) <= 200)
);

create table public.organization_members (
  organization_id uuid not null references public.organizations (id) on delete cascade,
  user_id uuid not null references auth.users (id) on delete cascade,
  role text not null check (role in ('owner', 'admin', 'member')),
  created_at timestamptz not null default now(),
  primary key (organization_id, user_id)
);
create index organization_members_user_id_idx on public.organization_members (user_id);

-- The caller's role in an organisation, or null.
create function access.org_role(p_organization_id uuid) returns text
language sql stable security definer
set search_path = ''
as $$
  select m.role from public.organization_members m
  where m.organization_id = p_organization_id and m.user_id = auth.uid()
$$;

-- Owners manage every membership; admins all but the owners'.
create function access.may_manage_org_member(p_organization_id uuid, p_member_role text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce(access.org_role(p_organization_id) = 'owner'
                  or (access.org_role(p_organization_id) = 'admin' and p_member_role <> 'owner'), false)
$$;
grant execute on function access.org_role(uuid), access.may_manage_org_member(uuid, text) to authenticated;

alter table public.organizations enable row level security;
grant select, delete on public.organizations to authenticated;
grant update (name, legal_name, vat_number, tax_code, country, address_line1, address_line2, postal_code, city,
              province_or_region, contact_email, contact_phone, website, pec, logo_asset_id)
  on public.organizations to authenticated;
create policy organizations_select_members on public.organizations
  for select to authenticated using (access.org_role(id) is not null);
create policy organizations_update_managers on public.organizations
  for update to authenticated
  using (access.org_role(id) in ('owner', 'admin'))
  with check (access.org_role(id) in ('owner', 'admin'));
create policy organizations_delete_owners on public.organizations
  for delete to authenticated using (access.org_role(id) = 'owner');

alter table public.organization_members enable row level security;
grant select, delete on public.organization_members to authenticated;
grant insert (organization_id, user_id, role) on public.organization_members to authenticated;
grant update (role) on public.organization_members to authenticated;
create policy organization_members_select_members on public.organization_members
  for select to authenticated using (access.org_role(organization_id) is not null);
create policy organization_members_insert_managers on public.organization_members
  for insert to authenticated with check (access.may_manage_org_member(organization_id, role));
create policy organization_members_update_managers on public.organization_members
  for update to authenticated
  using (access.may_manage_org_member(organization_id, role))
  with check (access.may_manage_org_member(organization_id, role));
create policy organization_members_delete_managers_or_self on public.organization_members
  for delete to authenticated
  using (access.may_manage_org_member(organization_id, role) or user_id = auth.uid());

create trigger organizations_touch before update on public.organizations
  for each row execute function access.touch_updated_at();
create trigger organizations_terms before insert or update or delete on public.organizations
  for each row execute function access.enforce_current_terms();
create trigger organization_members_terms before insert or update or delete on public.organization_members
  for each row execute function access.enforce_current_terms();

-- An organisation always keeps an owner (unless the organisation itself is being deleted).
create function access.keep_an_owner() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  if old.role = 'owner' and (tg_op = 'DELETE' or new.role <> 'owner')
     and exists (select 1 from public.organizations o where o.id = old.organization_id)
     and not exists (select 1 from public.organization_members m
                     where m.organization_id = old.organization_id and m.role = 'owner') then
    raise exception 'CONFLICT: un’organizzazione deve sempre avere almeno un proprietario.';
  end if;
  return null;
end
$$;
create trigger organization_members_keep_an_owner after update or delete on public.organization_members
  for each row execute function access.keep_an_owner();

create function public.create_organization(p_name text)
returns table (id uuid, name text, created_by uuid, created_at timestamptz)
language plpgsql volatile security definer
set search_path = ''
as $$
#variable_conflict use_column
declare
  v_uid uuid := auth.uid();
  v_org public.organizations;
begin
  if v_uid is null then
    raise exception 'AUTH: accedi per creare un’organizzazione.';
  end if;
  perform access.require_current_terms();
  insert into public.organizations (name, created_by) values (btrim(p_name), v_uid) returning * into v_org;
  insert into public.organization_members (organization_id, user_id, role) values (v_org.id, v_uid, 'owner');
  return query select v_org.id, v_org.name, v_org.created_by, v_org.created_at;
end
$$;
grant execute on function public.create_organization(text) to authenticated;
