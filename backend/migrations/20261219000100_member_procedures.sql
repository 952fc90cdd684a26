-- The procedures around memberships that need more than one table's row security: members listed
-- with their addresses, adding an existing account by its address, a project's shares, and moving
-- a project between organisations with the shares that no longer fit.

-- An organisation's members with their addresses (auth.users is not readable), for its members only.
create function public.list_organization_members(p_org_id uuid)
returns table (user_id uuid, email text, role text, created_at timestamptz)
language plpgsql stable security definer
set search_path = ''
as $$
#variable_conflict use_column
begin
  if auth.uid() is null then
    raise exception 'AUTH: accedi per vedere i membri dell’organizzazione.';
  end if;
  if access.org_role(p_org_id) is null then
    raise exception 'NOT_FOUND: organizzazione % non trovata.', p_org_id;
  end if;
  return query
    select m.user_id, u.email::text, m.role, m.created_at
    from public.organization_members m
    join auth.users u on u.id = m.user_id
    where m.organization_id = p_org_id
    order by case m.role when 'owner' then 0 when 'admin' then 1 else 2 end, u.email;
end
$$;
grant execute on function public.list_organization_members(uuid) to authenticated;

-- Adds the existing account of an address. The right is checked before the address is looked up,
-- so only those who may add that role learn whether an account exists.
create function public.add_existing_org_member_by_email(p_org_id uuid, p_email text, p_role text)
returns table (member_user_id uuid, member_role text)
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_uid uuid := auth.uid();
  v_member uuid;
begin
  if v_uid is null then
    raise exception 'AUTH: accedi per aggiungere membri.';
  end if;
  perform access.require_current_terms();
  if access.org_role(p_org_id) is null then
    raise exception 'NOT_FOUND: organizzazione % non trovata.', p_org_id;
  end if;
  if p_role is null or p_role not in ('owner', 'admin', 'member') then
    raise exception using errcode = '22023', message = 'Il ruolo deve essere owner, admin o member.';
  end if;
  if not access.may_manage_org_member(p_org_id, p_role) then
    raise exception 'FORBIDDEN: il tuo ruolo non permette di aggiungere membri con questo ruolo.';
  end if;
  select u.id into v_member from auth.users u where lower(u.email) = lower(btrim(coalesce(p_email, '')));
  if v_member is null then
    raise exception 'NOT_FOUND: nessun account con questo indirizzo email.';
  end if;
  if exists (select 1 from public.organization_members m where m.organization_id = p_org_id and m.user_id = v_member) then
    raise exception 'CONFLICT: questo account è già membro dell’organizzazione.';
  end if;
  insert into public.organization_members (organization_id, user_id, role) values (p_org_id, v_member, p_role);
  return query select v_member, p_role;
end
$$;
grant execute on function public.add_existing_org_member_by_email(uuid, text, text) to authenticated;

-- A project's individual shares with their addresses, for whoever reads the project.
create function public.list_project_members(p_project_id uuid)
returns table (user_id uuid, email text, role text, created_at timestamptz)
language plpgsql stable security definer
set search_path = ''
as $$
#variable_conflict use_column
begin
  perform access.require_project_access(p_project_id, false, 'vedere chi ha accesso al progetto');
  return query
    select pm.user_id, u.email::text, pm.role, pm.created_at
    from public.project_members pm
    join auth.users u on u.id = pm.user_id
    where pm.project_id = p_project_id
    order by pm.created_at, u.email;
end
$$;
grant execute on function public.list_project_members(uuid) to authenticated;

-- Moves a project into an organisation (or back to its owner alone), in one transaction: only
-- the owner moves, only into an organisation they own or administer, with a client of that
-- organisation or none. Shares of people outside the destination end (all of them for a personal
-- project) and are answered.
create function public.move_project_atomic(p_project_id uuid, p_organization_id uuid, p_client_id uuid)
returns table (project_id uuid, organization_id uuid, client_id uuid, removed_members uuid[])
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_uid uuid := auth.uid();
  v_project public.projects;
  v_removed uuid[];
begin
  perform access.require_project_access(p_project_id, false, 'spostare il progetto');
  perform access.require_current_terms();
  select * into v_project from public.projects p where p.id = p_project_id for update;
  if v_project.owner_id <> v_uid then
    raise exception 'FORBIDDEN: solo il proprietario del progetto può spostarlo.';
  end if;
  if p_organization_id is not null and coalesce(access.org_role(p_organization_id), '') not in ('owner', 'admin') then
    raise exception 'FORBIDDEN: puoi spostare progetti solo in un’organizzazione di cui sei proprietario o amministratore.';
  end if;
  if p_client_id is not null and (p_organization_id is null or not exists (
       select 1 from public.clients c where c.id = p_client_id and c.organization_id = p_organization_id)) then
    raise exception 'FORBIDDEN: il cliente non appartiene all’organizzazione di destinazione.';
  end if;

  with gone as (
    delete from public.project_members pm
    where pm.project_id = p_project_id
      and (p_organization_id is null or not exists (
        select 1 from public.organization_members m
        where m.organization_id = p_organization_id and m.user_id = pm.user_id))
    returning pm.user_id
  )
  select coalesce(array_agg(g.user_id order by g.user_id), '{}') into v_removed from gone g;

  update public.projects p set organization_id = p_organization_id, client_id = p_client_id where p.id = p_project_id;
  return query select p_project_id, p_organization_id, p_client_id, v_removed;
end
$$;
grant execute on function public.move_project_atomic(uuid, uuid, uuid) to authenticated;
