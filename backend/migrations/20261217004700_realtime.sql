-- Realtime: which channel topics a caller may join, and the notice the server's listener gets for
-- every change event. The server asks realtime.can_join under the caller's own identity, at the
-- join and at every token change; the `private` flag of a join is never consulted, so a public
-- join cannot skip the membership check. Delivery of each event is decided again per account by
-- the table's own select policy.
create schema realtime;
revoke all on schema realtime from public;
grant usage on schema realtime to anon, authenticated;

-- Channel names (without the client's "realtime:" prefix): "project-events:" or
-- "project-presence:" and a project id; both open to whoever may read the project. Any other
-- name, or a malformed id, is no topic at all.
create function realtime.can_join(p_channel text) returns boolean
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_match text[];
begin
  v_match := regexp_match(p_channel,
    '^project-(events|presence):([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})$');
  if v_match is null or auth.uid() is null then
    return false;
  end if;
  return access.can_read_project(v_match[2]::uuid);
end
$$;
grant execute on function realtime.can_join(text) to anon, authenticated;

-- Every inserted change event, whatever its type, is announced by id; the listener reads the row
-- itself (a notice carries at most 8000 bytes, a patch may hold megabytes).
create function access.announce_project_change_event() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  perform pg_notify('zunta_realtime', 'project_change_events:' || new.id::text);
  return null;
end
$$;
create trigger project_change_events_announce after insert on public.project_change_events
  for each row execute function access.announce_project_change_event();
