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

-- Whether each of several accounts may see one change event: the table's own select policy,
-- evaluated under each account's claims in turn, as the role the caller runs as (`authenticated`).
-- The server sends an event only to the channels of the accounts this answers true for; one
-- statement for many accounts instead of two each. Not exposed to REST (schema realtime).
create function realtime.event_visible_to(p_event uuid, p_claims text[]) returns boolean[]
language plpgsql volatile security invoker
set search_path = ''
as $$
declare
  v_claims text;
  v_out boolean[] := '{}';
begin
  foreach v_claims in array coalesce(p_claims, '{}') loop
    perform set_config('request.jwt.claims', v_claims, true);
    v_out := v_out || exists (select 1 from public.project_change_events e where e.id = p_event);
  end loop;
  return v_out;
end
$$;
grant execute on function realtime.event_visible_to(uuid, text[]) to authenticated;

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
