-- Request roles. The server logs in as `authenticator` (no rights of its own) and switches each
-- request's transaction to `anon` or `authenticated`; row-level security then decides.
-- Roles belong to the whole cluster, so they are created only when missing.
do $$
begin
  if not exists (select from pg_roles where rolname = 'anon') then
    create role anon nologin noinherit;
  end if;
  if not exists (select from pg_roles where rolname = 'authenticated') then
    create role authenticated nologin noinherit;
  end if;
  if not exists (select from pg_roles where rolname = 'authenticator') then
    create role authenticator login noinherit;
  end if;
end
$$;

grant anon, authenticated to authenticator;

-- Nothing is reachable unless a migration grants it: no default execute on new functions.
alter default privileges revoke execute on functions from public;
revoke all on schema public from public;
grant usage on schema public to anon, authenticated;

-- Access helpers live outside the exposed schema: policies call them, the REST front cannot.
create schema access;
revoke all on schema access from public;
grant usage on schema access to anon, authenticated;
