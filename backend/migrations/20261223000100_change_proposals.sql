-- Change proposals: a technician proposes, whoever can edit the project approves or rejects. Rows
-- are written directly under row security; the columns a caller may set are granted one by one,
-- so a proposal's content never changes after it is sent and nobody deletes one.
create table public.project_change_proposals (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  proposed_by uuid references auth.users (id) on delete set null,
  status text not null default 'pending' check (status in ('pending', 'approved', 'rejected')),
  -- Unrestricted: the page shows a category it does not know and never applies it.
  category text not null check (length(category) between 1 and 100),
  target_id text not null check (length(target_id) between 1 and 200),
  summary text not null check (length(summary) between 1 and 1000),
  changes jsonb not null default '{}' check (jsonb_typeof(changes) = 'object' and pg_column_size(changes) <= 65536),
  note text check (length(note) <= 2000),
  created_at timestamptz not null default now(),
  resolved_at timestamptz,
  resolved_by uuid references auth.users (id) on delete set null,
  resolution_note text check (length(resolution_note) <= 2000)
);
create index project_change_proposals_project_idx on public.project_change_proposals (project_id, created_at desc);

alter table public.project_change_proposals enable row level security;
grant select on public.project_change_proposals to authenticated;
grant insert (project_id, proposed_by, status, category, target_id, summary, changes, note)
  on public.project_change_proposals to authenticated;
grant update (status, resolved_at, resolved_by, resolution_note) on public.project_change_proposals to authenticated;

create policy project_change_proposals_select_with_access on public.project_change_proposals
  for select to authenticated using (access.can_read_project(project_id));
-- Only a technician proposes, in their own name, and a proposal starts pending and unresolved.
create policy project_change_proposals_insert_technician on public.project_change_proposals
  for insert to authenticated
  with check (proposed_by = auth.uid() and status = 'pending' and access.project_role(project_id) = 'technician');
-- Only a pending proposal is resolved, once, by someone who can edit, in their own name.
create policy project_change_proposals_resolve_editors on public.project_change_proposals
  for update to authenticated
  using (status = 'pending' and access.can_edit_project(project_id))
  with check (status in ('approved', 'rejected') and resolved_by = auth.uid() and access.can_edit_project(project_id));

-- The server's clock, whatever the page sent.
create function access.stamp_change_proposal() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if tg_op = 'INSERT' then
    new.created_at := now();
    new.resolved_at := null;
    new.resolved_by := null;
    new.resolution_note := null;
  else
    new.resolved_at := now();
  end if;
  return new;
end
$$;

create trigger project_change_proposals_stamp before insert or update on public.project_change_proposals
  for each row execute function access.stamp_change_proposal();
create trigger project_change_proposals_terms before insert or update on public.project_change_proposals
  for each row execute function access.enforce_current_terms();
