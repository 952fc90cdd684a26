-- Cloud projects and their individual members. Access roles: owner (owner_id), org-admin (owner
-- or admin of the project's organisation), else the project membership (editor, viewer,
-- technician), else viewer for any member of the organisation. The bundle, the revision and the
-- owner change only through save_project_revision.
create table public.projects (
  id uuid primary key,
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name text not null check (length(name) between 1 and 500),
  organization_id uuid references public.organizations (id) on delete set null,
  client_id uuid references public.clients (id) on delete set null,
  project_bundle jsonb not null default '{}' check (jsonb_typeof(project_bundle) = 'object'),
  schema_version integer not null default 2 check (schema_version between 1 and 1000),
  cloud_revision bigint not null default 1,
  lifecycle jsonb check (lifecycle is null or jsonb_typeof(lifecycle) = 'object'),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  last_saved_at timestamptz
);
create index projects_owner_id_idx on public.projects (owner_id);
create index projects_organization_id_idx on public.projects (organization_id);

create table public.project_members (
  project_id uuid not null references public.projects (id) on delete cascade,
  user_id uuid not null references auth.users (id) on delete cascade,
  role text not null check (role in ('owner', 'editor', 'viewer', 'technician')),
  created_at timestamptz not null default now(),
  primary key (project_id, user_id)
);
create index project_members_user_id_idx on public.project_members (user_id);

-- The caller's access role on a project, or null when the caller may not see it. Individual
-- shares count only while the person belongs to the project's organisation.
create function access.project_role(p_project_id uuid) returns text
language sql stable security definer
set search_path = ''
as $$
  select case
    when p.owner_id = auth.uid() then 'owner'
    when om.role in ('owner', 'admin') then 'org-admin'
    when om.role is not null and pm.role in ('editor', 'viewer', 'technician') then pm.role
    when om.role is not null then 'viewer'
  end
  from public.projects p
  left join public.organization_members om on om.organization_id = p.organization_id and om.user_id = auth.uid()
  left join public.project_members pm on pm.project_id = p.id and pm.user_id = auth.uid()
  where p.id = p_project_id
$$;

create function access.can_read_project(p_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$ select access.project_role(p_project_id) is not null $$;

create function access.can_edit_project(p_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$ select coalesce(access.project_role(p_project_id) in ('owner', 'org-admin', 'editor'), false) $$;

create function access.can_manage_project(p_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$ select coalesce(access.project_role(p_project_id) in ('owner', 'org-admin'), false) $$;

-- Individual sharing is for members of the project's organisation, never its owner, and only with
-- the three member roles.
create function access.may_join_project(p_project_id uuid, p_user_id uuid, p_role text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce(p_role in ('editor', 'viewer', 'technician') and p.owner_id <> p_user_id and exists (
           select 1 from public.organization_members m
           where m.organization_id = p.organization_id and m.user_id = p_user_id), false)
  from public.projects p
  where p.id = p_project_id
$$;

-- The refusals every project procedure starts with, in this order: not signed in, the terms (for
-- writes), no such project or not visible, no edit right when one is needed. `p_action` completes
-- the messages ("accedi per …", "non permette di …").
create function access.require_project_access(p_project_id uuid, p_edit boolean, p_action text) returns void
language plpgsql stable security definer
set search_path = ''
as $$
begin
  if auth.uid() is null then
    raise exception 'AUTH: accedi per %.', p_action;
  end if;
  if p_edit then
    perform access.require_current_terms();
  end if;
  if not access.can_read_project(p_project_id) then
    raise exception 'NOT_FOUND: progetto cloud % non trovato.', p_project_id;
  end if;
  if p_edit and not access.can_edit_project(p_project_id) then
    raise exception 'FORBIDDEN: il tuo ruolo in questo progetto non permette di %.', p_action;
  end if;
end
$$;

grant execute on function access.project_role(uuid), access.can_read_project(uuid), access.can_edit_project(uuid),
  access.can_manage_project(uuid), access.may_join_project(uuid, uuid, text) to authenticated;

alter table public.projects enable row level security;
grant select, delete on public.projects to authenticated;
grant insert (id, owner_id, name, organization_id, client_id, project_bundle, schema_version, last_saved_at)
  on public.projects to authenticated;
grant update (name, client_id) on public.projects to authenticated;
create policy projects_select_with_access on public.projects
  for select to authenticated using (owner_id = auth.uid() or access.can_read_project(id));
create policy projects_insert_own on public.projects
  for insert to authenticated
  with check (owner_id = auth.uid() and (organization_id is null or access.org_role(organization_id) is not null));
create policy projects_update_editors on public.projects
  for update to authenticated
  using (access.can_edit_project(id))
  with check (access.can_edit_project(id));
create policy projects_delete_managers on public.projects
  for delete to authenticated using (access.can_manage_project(id));

alter table public.project_members enable row level security;
grant select, delete on public.project_members to authenticated;
grant insert (project_id, user_id, role) on public.project_members to authenticated;
grant update (role) on public.project_members to authenticated;
create policy project_members_select_with_access on public.project_members
  for select to authenticated using (user_id = auth.uid() or access.can_read_project(project_id));
create policy project_members_insert_managers on public.project_members
  for insert to authenticated
  with check (access.can_manage_project(project_id) and access.may_join_project(project_id, user_id, role));
create policy project_members_update_managers on public.project_members
  for update to authenticated
  using (access.can_manage_project(project_id))
  with check (access.can_manage_project(project_id) and access.may_join_project(project_id, user_id, role));
create policy project_members_delete_managers_or_self on public.project_members
  for delete to authenticated using (access.can_manage_project(project_id) or user_id = auth.uid());

-- New projects start at revision 1 with the server's clock, and take their lifecycle from the
-- first bundle until the lifecycle procedure owns it.
create function access.prepare_new_project() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.cloud_revision := 1;
  new.created_at := now();
  new.updated_at := now();
  if new.lifecycle is null and jsonb_typeof(new.project_bundle -> 'lifecycle') = 'object' then
    new.lifecycle := new.project_bundle -> 'lifecycle';
  end if;
  return new;
end
$$;
create trigger projects_prepare before insert on public.projects
  for each row execute function access.prepare_new_project();
create trigger projects_touch before update on public.projects
  for each row execute function access.touch_updated_at();
create trigger projects_terms before insert or update or delete on public.projects
  for each row execute function access.enforce_current_terms();
create trigger project_members_terms before insert or update or delete on public.project_members
  for each row execute function access.enforce_current_terms();

-- A project's client must be one of its organisation's clients. A project that leaves its
-- organisation (the organisation was deleted) leaves the client behind too.
create function access.check_project_client() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  if tg_op = 'UPDATE' and new.organization_id is distinct from old.organization_id
     and new.client_id is not distinct from old.client_id then
    new.client_id := null;
  end if;
  if new.client_id is not null and not exists (
       select 1 from public.clients c where c.id = new.client_id and c.organization_id = new.organization_id) then
    raise exception 'FORBIDDEN: il cliente non appartiene all’organizzazione del progetto.';
  end if;
  return new;
end
$$;
create trigger projects_client_in_organization before insert or update of client_id, organization_id
  on public.projects for each row execute function access.check_project_client();

-- Leaving an organisation ends the individual shares of its projects.
create function access.drop_shares_of_former_member() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  delete from public.project_members pm
  using public.projects p
  where pm.project_id = p.id and p.organization_id = old.organization_id and pm.user_id = old.user_id;
  return null;
end
$$;
create trigger organization_members_drop_shares after delete on public.organization_members
  for each row execute function access.drop_shares_of_former_member();
