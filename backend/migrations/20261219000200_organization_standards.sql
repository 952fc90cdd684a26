-- An organisation's project templates and its standards for new projects. Members read both;
-- owners and admins write them. Templates are inserted and deleted, never changed; their size,
-- author and times are the server's.
create table public.organization_project_templates (
  id uuid primary key default gen_random_uuid(),
  organization_id uuid not null references public.organizations (id) on delete cascade,
  name text not null check (length(btrim(name)) between 1 and 200),
  description text check (length(description) <= 2000),
  -- As large as a project may be (save_project_revision's bound).
  template jsonb not null check (jsonb_typeof(template) = 'object' and octet_length(template::text) <= 52428800),
  size_bytes bigint not null default 0,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (organization_id, id)
);
create index organization_project_templates_org_idx on public.organization_project_templates (organization_id, name);

create function access.stamp_organization_template() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.size_bytes := octet_length(new.template::text);
  new.created_by := auth.uid();
  new.created_at := now();
  new.updated_at := now();
  return new;
end
$$;
create trigger organization_project_templates_stamp before insert on public.organization_project_templates
  for each row execute function access.stamp_organization_template();
create trigger organization_project_templates_terms before insert or delete on public.organization_project_templates
  for each row execute function access.enforce_current_terms();

alter table public.organization_project_templates enable row level security;
grant select, delete on public.organization_project_templates to authenticated;
-- size_bytes may be sent (the stamp replaces it); nothing may be updated.
grant insert (organization_id, name, description, template, size_bytes) on public.organization_project_templates to authenticated;
create policy organization_project_templates_select_members on public.organization_project_templates
  for select to authenticated using (access.org_role(organization_id) is not null);
create policy organization_project_templates_insert_managers on public.organization_project_templates
  for insert to authenticated with check (access.org_role(organization_id) in ('owner', 'admin'));
create policy organization_project_templates_delete_managers on public.organization_project_templates
  for delete to authenticated using (access.org_role(organization_id) in ('owner', 'admin'));

-- One row per organisation. The default template must be one of the organisation's own; deleting
-- it clears the choice.
create table public.organization_standards (
  organization_id uuid primary key references public.organizations (id) on delete cascade,
  defaults jsonb not null default '{}' check (jsonb_typeof(defaults) = 'object' and octet_length(defaults::text) <= 65536),
  default_template_id uuid,
  updated_at timestamptz not null default now(),
  foreign key (organization_id, default_template_id)
    references public.organization_project_templates (organization_id, id) on delete set null (default_template_id)
);

create function access.stamp_organization_standards() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.updated_at := now();
  return new;
end
$$;
create trigger organization_standards_stamp before insert or update on public.organization_standards
  for each row execute function access.stamp_organization_standards();
create trigger organization_standards_terms before insert or update or delete on public.organization_standards
  for each row execute function access.enforce_current_terms();

alter table public.organization_standards enable row level security;
grant select on public.organization_standards to authenticated;
grant insert (organization_id, defaults, default_template_id) on public.organization_standards to authenticated;
grant update (defaults, default_template_id) on public.organization_standards to authenticated;
create policy organization_standards_select_members on public.organization_standards
  for select to authenticated using (access.org_role(organization_id) is not null);
create policy organization_standards_insert_managers on public.organization_standards
  for insert to authenticated with check (access.org_role(organization_id) in ('owner', 'admin'));
create policy organization_standards_update_managers on public.organization_standards
  for update to authenticated
  using (access.org_role(organization_id) in ('owner', 'admin'))
  with check (access.org_role(organization_id) in ('owner', 'admin'));
