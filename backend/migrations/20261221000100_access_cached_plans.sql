-- The project access checks sit under most row policies, and realtime runs the change events'
-- policy once per subscribed account. SQL-language bodies are planned again in every statement
-- that calls them; PL/pgSQL keeps its plans for the session, which makes each check several times
-- cheaper. Same answers as before.
create or replace function access.project_role(p_project_id uuid) returns text
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_uid uuid := auth.uid();
begin
  return (
    select case
      when p.owner_id = v_uid then 'owner'
      when om.role in ('owner', 'admin') then 'org-admin'
      when om.role is not null and pm.role in ('editor', 'viewer', 'technician') then pm.role
      when om.role is not null then 'viewer'
    end
    from public.projects p
    left join public.organization_members om on om.organization_id = p.organization_id and om.user_id = v_uid
    left join public.project_members pm on pm.project_id = p.id and pm.user_id = v_uid
    where p.id = p_project_id);
end
$$;

create or replace function access.can_read_project(p_project_id uuid) returns boolean
language plpgsql stable security definer
set search_path = ''
as $$ begin return access.project_role(p_project_id) is not null; end $$;

create or replace function access.can_edit_project(p_project_id uuid) returns boolean
language plpgsql stable security definer
set search_path = ''
as $$ begin return coalesce(access.project_role(p_project_id) in ('owner', 'org-admin', 'editor'), false); end $$;

create or replace function access.can_manage_project(p_project_id uuid) returns boolean
language plpgsql stable security definer
set search_path = ''
as $$ begin return coalesce(access.project_role(p_project_id) in ('owner', 'org-admin'), false); end $$;
