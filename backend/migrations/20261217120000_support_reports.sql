-- Support requests sent from the page: one row per account and client key, so a request sent
-- again (a retried draft) answers the reference it already has. Written only by
-- submit_support_report; each account reads its own.
create table public.support_reports (
  id uuid primary key default gen_random_uuid(),
  reference text not null unique,
  user_id uuid not null references auth.users (id) on delete cascade,
  client_key uuid not null,
  category text not null check (category in ('problem', 'help', 'feature')),
  title text not null check (length(title) between 1 and 160),
  body jsonb not null check (jsonb_typeof(body) = 'object'),
  diagnostics jsonb check (diagnostics is null or jsonb_typeof(diagnostics) = 'object'),
  created_at timestamptz not null default now(),
  unique (user_id, client_key)
);
create index support_reports_recent_idx on public.support_reports (user_id, created_at desc);

alter table public.support_reports enable row level security;
grant select on public.support_reports to authenticated;
create policy support_reports_select_own on public.support_reports
  for select to authenticated using (user_id = auth.uid());

-- Answers status 'created', or 'exists' with the first answer's reference and time when this
-- account already sent this client key. Refusals: AUTH: (nobody signed in), 22023 (a field out of
-- its limits), TOO_LARGE: (diagnostics), the terms of use, RATE_LIMIT: (too many new requests).
create function public.submit_support_report(
  p_client_key text,
  p_category text,
  p_title text,
  p_body jsonb,
  p_diagnostics jsonb default null)
returns table (reference text, created_at timestamptz, status text)
language plpgsql volatile security definer
set search_path = ''
as $$
#variable_conflict use_column
declare
  v_uid uuid := auth.uid();
  v_key uuid;
  v_title text := btrim(coalesce(p_title, ''));
  v_allowed text[];
  v_field text;
  v_body jsonb := '{}';
  v_recent_hour integer;
  v_recent_day integer;
begin
  if v_uid is null then
    raise exception 'AUTH: accedi per inviare una richiesta di supporto.';
  end if;
  if coalesce(p_client_key, '') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' then
    raise exception using errcode = '22023', message = 'Richiesta non valida: la chiave della richiesta non è un identificatore.';
  end if;
  v_key := p_client_key::uuid;
  if p_category is null or p_category not in ('problem', 'help', 'feature') then
    raise exception using errcode = '22023', message = 'Richiesta non valida: tipo di richiesta sconosciuto.';
  end if;
  if length(v_title) not between 1 and 160 then
    raise exception using errcode = '22023', message = 'Richiesta non valida: il titolo deve avere da 1 a 160 caratteri.';
  end if;
  if p_body is null or jsonb_typeof(p_body) <> 'object' then
    raise exception using errcode = '22023', message = 'Richiesta non valida: manca il testo della richiesta.';
  end if;
  v_allowed := case p_category when 'problem' then array['description', 'steps', 'expected', 'actual'] else array['description'] end;
  if exists (select 1 from jsonb_object_keys(p_body) k where k <> all (v_allowed)) then
    raise exception using errcode = '22023', message = 'Richiesta non valida: il testo ha campi sconosciuti.';
  end if;
  foreach v_field in array v_allowed loop
    if p_body ? v_field then
      if jsonb_typeof(p_body -> v_field) <> 'string' or length(p_body ->> v_field) > 8000 then
        raise exception using errcode = '22023', message = 'Richiesta non valida: ogni testo ha al massimo 8000 caratteri.';
      end if;
      v_body := v_body || jsonb_build_object(v_field, btrim(p_body ->> v_field));
    end if;
  end loop;
  if coalesce(v_body ->> 'description', '') = '' then
    raise exception using errcode = '22023', message = 'Richiesta non valida: manca la descrizione.';
  end if;
  if p_diagnostics is not null and jsonb_typeof(p_diagnostics) <> 'object' then
    raise exception using errcode = '22023', message = 'Richiesta non valida: la diagnostica non è un oggetto.';
  end if;
  if p_diagnostics is not null and length(p_diagnostics::text) > 16000 then
    raise exception 'TOO_LARGE: la diagnostica allegata è troppo grande.';
  end if;

  -- One account's sends take turns: the duplicate check and the limits count what the other
  -- send already wrote.
  perform pg_advisory_xact_lock(hashtextextended('support_reports:' || v_uid::text, 0));

  return query
    select r.reference, r.created_at, 'exists'::text from public.support_reports r
    where r.user_id = v_uid and r.client_key = v_key;
  if found then
    return;
  end if;

  perform access.require_current_terms();

  select count(*) filter (where r.created_at > now() - interval '1 hour'), count(*)
    into v_recent_hour, v_recent_day
    from public.support_reports r
    where r.user_id = v_uid and r.created_at > now() - interval '1 day';
  if v_recent_hour >= 10 or v_recent_day >= 30 then
    raise exception using errcode = 'P0001',
      message = 'RATE_LIMIT: hai inviato molte richieste di supporto in poco tempo. Riprova più tardi: la bozza resta su questo dispositivo.';
  end if;

  return query
    insert into public.support_reports (reference, user_id, client_key, category, title, body, diagnostics)
    values ('ZS-' || upper(substr(md5(gen_random_uuid()::text), 1, 10)), v_uid, v_key, p_category, v_title, v_body, p_diagnostics)
    returning support_reports.reference, support_reports.created_at, 'created'::text;
end
$$;
grant execute on function public.submit_support_report(text, text, text, jsonb, jsonb) to authenticated;
