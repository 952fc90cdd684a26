-- Terms of use: published versions, each account's acceptances, and the rule that cloud writes
-- need the current version accepted.
create table public.legal_documents (
  document text not null check (document in ('terms')),
  version text not null check (length(version) between 1 and 64),
  content_sha256 text not null check (content_sha256 ~ '^[0-9a-f]{64}$'),
  published_at timestamptz not null default now(),
  primary key (document, version)
);
alter table public.legal_documents enable row level security;
grant select on public.legal_documents to anon, authenticated;
create policy legal_documents_select_everyone on public.legal_documents
  for select to anon, authenticated using (true);

create table public.legal_acceptances (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  document text not null,
  version text not null,
  content_sha256 text not null,
  accepted_at timestamptz not null default now(),
  source text not null check (source in ('app', 'signup')),
  unique (user_id, document, version),
  foreign key (document, version) references public.legal_documents (document, version)
);
alter table public.legal_acceptances enable row level security;
-- Written only by accept_current_terms and the sign-up trigger.
grant select on public.legal_acceptances to authenticated;
create policy legal_acceptances_select_own on public.legal_acceptances
  for select to authenticated using (user_id = auth.uid());

-- The current terms: the latest published version, or a row of nulls when none is published.
create function access.current_terms() returns public.legal_documents
language sql stable security definer
set search_path = ''
as $$
  select d.* from public.legal_documents d
  where d.document = 'terms'
  order by d.published_at desc, d.version desc
  limit 1
$$;

create function access.require_current_terms() returns void
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_current public.legal_documents := access.current_terms();
begin
  if v_current.version is null or auth.uid() is null then
    return;
  end if;
  if not exists (select 1 from public.legal_acceptances a
                 where a.user_id = auth.uid() and a.document = 'terms' and a.version = v_current.version) then
    raise exception using errcode = 'P0001',
      message = 'UNSUPPORTED_SCHEMA: TERMS_REQUIRED — accetta la versione ' || v_current.version ||
                ' delle Condizioni d’uso per scrivere nel cloud.';
  end if;
end
$$;

grant execute on function access.require_current_terms() to authenticated;

-- Before every cloud write of a signed-in user; the server's own writes carry no user and pass.
create function access.enforce_current_terms() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  perform access.require_current_terms();
  return coalesce(new, old);
end
$$;

create function public.get_current_terms()
returns table (version text, content_sha256 text, published_at timestamptz)
language sql stable security definer
set search_path = ''
as $$
  select t.version, t.content_sha256, t.published_at from access.current_terms() t where t.version is not null
$$;
grant execute on function public.get_current_terms() to anon, authenticated;

create function public.accept_current_terms(p_version text, p_content_sha256 text)
returns table (document text, version text, accepted_at timestamptz)
language plpgsql volatile security definer
set search_path = ''
as $$
#variable_conflict use_column
declare
  v_uid uuid := auth.uid();
  v_current public.legal_documents := access.current_terms();
begin
  if v_uid is null then
    raise exception 'AUTH: accedi per accettare le Condizioni d’uso.';
  end if;
  if v_current.version is null then
    raise exception 'NOT_FOUND: non ci sono Condizioni d’uso pubblicate.';
  end if;
  if p_version is distinct from v_current.version
     or lower(coalesce(p_content_sha256, '')) <> v_current.content_sha256 then
    raise exception using errcode = 'P0001',
      message = 'CONFLICT: le Condizioni d’uso sono cambiate; la versione attuale è la ' || v_current.version || '.';
  end if;
  insert into public.legal_acceptances (user_id, document, version, content_sha256, source)
  values (v_uid, 'terms', v_current.version, v_current.content_sha256, 'app')
  on conflict (user_id, document, version) do nothing;
  return query
    select a.document, a.version, a.accepted_at from public.legal_acceptances a
    where a.user_id = v_uid and a.document = 'terms' and a.version = v_current.version;
end
$$;
grant execute on function public.accept_current_terms(text, text) to authenticated;

-- An account created with the current version in its metadata has accepted it at sign-up.
create function access.record_signup_terms() returns trigger
language plpgsql security definer
set search_path = ''
as $$
declare
  v_current public.legal_documents := access.current_terms();
begin
  if v_current.version is not null and new.raw_user_meta_data ->> 'accepted_terms_version' = v_current.version then
    insert into public.legal_acceptances (user_id, document, version, content_sha256, source)
    values (new.id, 'terms', v_current.version, v_current.content_sha256, 'signup')
    on conflict (user_id, document, version) do nothing;
  end if;
  return new;
end
$$;
create trigger users_record_signup_terms after insert on auth.users
  for each row execute function access.record_signup_terms();

-- Publishing a version is an operator's act: no request role may call it
-- (zunta-backend publish-terms, or psql as the administrator).
create schema admin;
revoke all on schema admin from public;

create function admin.publish_terms(p_version text, p_content_sha256 text) returns void
language plpgsql
set search_path = ''
as $$
begin
  insert into public.legal_documents (document, version, content_sha256)
  values ('terms', p_version, lower(p_content_sha256));
end
$$;
