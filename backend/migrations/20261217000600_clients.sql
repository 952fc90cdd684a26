-- An organisation's clients (address book). Members read them; owners and admins write them;
-- a client is archived, never deleted, so projects that use it keep their link.
create table public.clients (
  id uuid primary key default gen_random_uuid(),
  organization_id uuid not null references public.organizations (id) on delete cascade,
  display_name text not null check (length(btrim(display_name)) between 1 and 200),
  legal_name text check (length(legal_name) <= 300),
  logo_asset_id text check (length(logo_asset_id) <= 200),
  vat_number text check (length(vat_number) <= 64),
  tax_code text check (length(tax_code) <= 64),
  address_line1 text check (length(address_line1) <= 300),
  address_line2 text check (length(address_line2) <= 300),
  postal_code text check (length(postal_code) <= 32),
  city text check (length(city) <= 200),
  province_or_region text check (length(province_or_region) <= 200),
  country text check (length(country) <= 100),
  email text check (length(email) <= 254),
  phone text check (length(phone) <= 64),
  website text check (length(website) <= 500),
  contact_name text check (length(contact_name) <= 200),
  contact_email text check (length(contact_email) <= 254),
  contact_phone text check (length(contact_phone) <= 64),
  notes text check (length(notes) <= 10000),
  archived_at timestamptz,
  created_by uuid references auth.users (id) on delete set null default auth.uid(),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index clients_organization_id_idx on public.clients (organization_id);

alter table public.clients enable row level security;
grant select on public.clients to authenticated;
grant insert (organization_id, display_name, legal_name, logo_asset_id, vat_number, tax_code, address_line1,
              address_line2, postal_code, city, province_or_region, country, email, phone, website, contact_name,
              contact_email, contact_phone, notes, archived_at)
  on public.clients to authenticated;
grant update (display_name, legal_name, logo_asset_id, vat_number, tax_code, address_line1, address_line2,
              postal_code, city, province_or_region, country, email, phone, website, contact_name, contact_email,
              contact_phone, notes, archived_at)
  on public.clients to authenticated;
create policy clients_select_members on public.clients
  for select to authenticated using (access.org_role(organization_id) is not null);
create policy clients_insert_managers on public.clients
  for insert to authenticated with check (access.org_role(organization_id) in ('owner', 'admin'));
create policy clients_update_managers on public.clients
  for update to authenticated
  using (access.org_role(organization_id) in ('owner', 'admin'))
  with check (access.org_role(organization_id) in ('owner', 'admin'));

create trigger clients_touch before update on public.clients
  for each row execute function access.touch_updated_at();
create trigger clients_terms before insert or update on public.clients
  for each row execute function access.enforce_current_terms();
