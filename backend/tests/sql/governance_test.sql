-- The audit log, lifecycle changes and revision snapshots, per caller.
begin;
\ir harness.sql
\ir fixture.sql

-- P starts as a draft with one revision (R1) and one event of the editor's; P2 has a revision too.
update public.projects set lifecycle = '{"state": "draft", "since": null, "by": null, "note": null}'
where id = '10000000-0000-4000-8000-000000000001';
insert into public.project_revision_snapshots (project_id, revision_id, display_number, kind, schema_version,
  created_by, creator_name, size_bytes, snapshot) values
  ('10000000-0000-4000-8000-000000000001', 'rev-p1', 1, 'named', 1, '00000000-0000-4000-8000-0000000000a1', 'owner', 2, '{"devices": ["p1"]}'),
  ('10000000-0000-4000-8000-000000000002', 'rev-p2', 1, 'named', 1, '00000000-0000-4000-8000-0000000000a1', 'owner', 2, '{"devices": ["p2"]}');
insert into public.project_audit_events (project_id, event_id, actor_id, actor_name, event_type, domain, summary, coalesce_key, event_count)
values ('10000000-0000-4000-8000-000000000001', 'evt-fixture', '00000000-0000-4000-8000-0000000000a4', 'editor', 'device_moved',
        'device', 'D1 spostato nello schema', 'move:d1', 2);

select pg_temp.matrix('read the audit events',
  $$select * from public.project_audit_events where project_id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('read the revision rows',
  $$select revision_id, display_number, kind, name, note, lifecycle_state, schema_version, content_hash, stats, restored_from,
      created_by, creator_name, created_at, client_created_at, size_bytes
    from public.project_revision_snapshots where project_id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('read a snapshot through the table',
  $$select snapshot from public.project_revision_snapshots$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');

-- Direct writes, for every caller and both tables.
select pg_temp.matrix('write an audit event directly',
  $$insert into public.project_audit_events (project_id, event_id, actor_name, event_type, domain)
    values ('10000000-0000-4000-8000-000000000001', 'evt-x', 'x', 'device_added', 'device')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('change an audit event directly',
  $$update public.project_audit_events set event_count = 9$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('delete an audit event directly',
  $$delete from public.project_audit_events$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('write a revision directly',
  $$insert into public.project_revision_snapshots (project_id, revision_id, display_number, kind, schema_version, creator_name, size_bytes, snapshot)
    values ('10000000-0000-4000-8000-000000000001', 'rev-x', 5, 'named', 1, 'x', 2, '{}')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('renumber a revision directly',
  $$update public.project_revision_snapshots set display_number = 7$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('delete a revision directly',
  $$delete from public.project_revision_snapshots$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('write the lifecycle column directly',
  $$update public.projects set lifecycle = '{"state": "as_built"}' where id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');

-- The procedures.
select pg_temp.matrix('change the stage',
  $$select public.transition_project_lifecycle('10000000-0000-4000-8000-000000000001', 'engineering', null, 'evt-t1') ->> 'state' = 'engineering'$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=!P0001/FORBIDDEN: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('change to a stage that does not exist',
  $$select public.transition_project_lifecycle('10000000-0000-4000-8000-000000000001', 'archived', null, 'evt-t2')$$,
  'owner=!P0001/UNSUPPORTED_SCHEMA: org-admin=!P0001/UNSUPPORTED_SCHEMA: org-member=!P0001/FORBIDDEN: editor=!P0001/FORBIDDEN: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('create a revision',
  $$select public.create_revision_snapshot('10000000-0000-4000-8000-000000000001',
      '{"id": "rev-new", "number": 2, "kind": "named", "schemaVersion": 1}', '{"devices": []}', 'evt-r1') ->> 'display_number' = '2'$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=1 viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('create a revision of a kind that does not exist',
  $$select public.create_revision_snapshot('10000000-0000-4000-8000-000000000001',
      '{"id": "rev-new", "number": 2, "kind": "draft", "schemaVersion": 1}', '{}', null)$$,
  'owner=!P0001/UNSUPPORTED_SCHEMA: org-admin=!P0001/UNSUPPORTED_SCHEMA: org-member=!P0001/FORBIDDEN: editor=!P0001/UNSUPPORTED_SCHEMA: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('create a revision whose snapshot is over 50 MB',
  $$select public.create_revision_snapshot('10000000-0000-4000-8000-000000000001',
      '{"id": "rev-big", "number": 2, "schemaVersion": 1}', jsonb_build_object('x', repeat('y', 52428800)), null)$$,
  'owner=!P0001/TOO_LARGE: org-admin=!P0001/TOO_LARGE: org-member=!P0001/FORBIDDEN: editor=!P0001/TOO_LARGE: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('load a snapshot',
  $$select 1 where public.get_revision_snapshot('10000000-0000-4000-8000-000000000001', 'rev-p1')
      = '{"snapshot": {"devices": ["p1"]}, "schema_version": 1}'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('load another project''s snapshot through this one',
  $$select 1 where public.get_revision_snapshot('10000000-0000-4000-8000-000000000001', 'rev-p2') is null$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('append an event',
  $$select jsonb_array_length(public.append_project_audit_events('10000000-0000-4000-8000-000000000001',
      '[{"id": "evt-a1", "at": "2026-01-01T00:00:00Z", "type": "device_added", "domain": "device", "target": null, "summary": "Dispositivo aggiunto: D", "meta": {}}]')) = 1$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=1 viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('append events over 50 MB',
  $$select public.append_project_audit_events('10000000-0000-4000-8000-000000000001',
      jsonb_build_array(jsonb_build_object('id', 'evt-big', 'type', 'device_added', 'domain', 'device', 'summary', repeat('y', 52428800))))$$,
  'owner=!P0001/TOO_LARGE: org-admin=!P0001/TOO_LARGE: org-member=!P0001/FORBIDDEN: editor=!P0001/TOO_LARGE: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');

-- The types the server records itself, and malformed events, are refused whole.
select pg_temp.check('editor', 'append a ' || t.label,
  format($$select public.append_project_audit_events('10000000-0000-4000-8000-000000000001', %L)$$, t.events), t.expect)
from (values
  ('lifecycle change', '[{"id": "evt-f1", "type": "lifecycle_changed", "domain": "lifecycle", "summary": "x"}]', '!P0001/FORBIDDEN: '),
  ('revision creation', '[{"id": "evt-f2", "type": "revision_created", "domain": "revision", "summary": "x"}]', '!P0001/FORBIDDEN: '),
  ('checkpoint', '[{"id": "evt-f3", "type": "revision_checkpoint", "domain": "revision", "summary": "x"}]', '!P0001/FORBIDDEN: '),
  ('lifecycle-domain event', '[{"id": "evt-f4", "type": "note", "domain": "lifecycle", "summary": "x"}]', '!P0001/FORBIDDEN: '),
  ('good event behind a forged one', '[{"id": "evt-ok", "type": "device_added", "domain": "device"}, {"id": "evt-f5", "type": "lifecycle_changed", "domain": "lifecycle"}]', '!P0001/FORBIDDEN: '),
  ('event without an id', '[{"type": "device_added", "domain": "device"}]', '!P0001/UNSUPPORTED_SCHEMA: '),
  ('event whose target is text', '[{"id": "evt-f6", "type": "device_added", "domain": "device", "target": "D"}]', '!P0001/UNSUPPORTED_SCHEMA: '),
  ('list that is an object', '{"id": "evt-f7"}', '!P0001/UNSUPPORTED_SCHEMA: ')
) as t (label, events, expect);

select pg_temp.check('newcomer', 'change the stage before accepting the terms',
  $$select public.transition_project_lifecycle('10000000-0000-4000-8000-000000000001', 'engineering', null, 'evt-n1')$$,
  '!P0001/UNSUPPORTED_SCHEMA: TERMS_REQUIRED — ');
select pg_temp.check('newcomer', 'create a revision before accepting the terms',
  $$select public.create_revision_snapshot('10000000-0000-4000-8000-000000000001', '{"id": "rev-n", "number": 1, "schemaVersion": 1}', '{}', null)$$,
  '!P0001/UNSUPPORTED_SCHEMA: TERMS_REQUIRED — ');
select pg_temp.check('newcomer', 'append an event before accepting the terms',
  $$select public.append_project_audit_events('10000000-0000-4000-8000-000000000001', '[]')$$,
  '!P0001/UNSUPPORTED_SCHEMA: TERMS_REQUIRED — ');

-- The lifecycle column and its event: the note cut to 500, the actor from the session, the same
-- event id again and the same stage change nothing.
create function pg_temp.lifecycle_flow() returns text language plpgsql as $$
declare
  v_answer jsonb;
  v_lifecycle jsonb;
  v_event public.project_audit_events;
  v_problems text := '';
begin
  perform pg_temp.act_as('owner');
  v_answer := public.transition_project_lifecycle('10000000-0000-4000-8000-000000000001', 'installation',
    '  ' || repeat('n', 600) || '  ', 'evt-skip');
  perform public.transition_project_lifecycle('10000000-0000-4000-8000-000000000001', 'as_built', null, 'evt-skip');
  perform public.transition_project_lifecycle('10000000-0000-4000-8000-000000000001', 'installation', null, 'evt-same');
  reset role;
  select lifecycle into v_lifecycle from public.projects where id = '10000000-0000-4000-8000-000000000001';
  if v_lifecycle is distinct from v_answer then v_problems := v_problems || ' answer differs from the column'; end if;
  if v_lifecycle ->> 'state' <> 'installation' then v_problems := v_problems || ' state ' || (v_lifecycle ->> 'state'); end if;
  if length(v_lifecycle ->> 'note') <> 500 then v_problems := v_problems || ' note length'; end if;
  if v_lifecycle -> 'by' <> '{"kind": "user", "id": "00000000-0000-4000-8000-0000000000a1", "name": "owner@fixture.test"}' then
    v_problems := v_problems || ' by ' || (v_lifecycle ->> 'by');
  end if;
  if (select count(*) from public.project_audit_events
      where project_id = '10000000-0000-4000-8000-000000000001' and event_type = 'lifecycle_changed') <> 1 then
    v_problems := v_problems || ' events';
  end if;
  select * into v_event from public.project_audit_events where event_id = 'evt-skip';
  if v_event.actor_id is distinct from '00000000-0000-4000-8000-0000000000a1' or v_event.domain <> 'lifecycle'
     or v_event.summary <> 'Ciclo di vita: Bozza → Installazione'
     or v_event.meta <> jsonb_build_object('from', 'draft', 'to', 'installation', 'direction', 'skip', 'note', repeat('n', 120)) then
    v_problems := v_problems || ' event ' || row_to_json(v_event)::text;
  end if;

  perform pg_temp.act_as('org-admin');
  perform public.transition_project_lifecycle('10000000-0000-4000-8000-000000000001', 'draft', '', 'evt-back');
  reset role;
  select * into v_event from public.project_audit_events where event_id = 'evt-back';
  if v_event.summary is distinct from 'Ciclo di vita: Installazione → Bozza (riapertura)' or v_event.meta ->> 'direction' <> 'backward'
     or v_event.meta -> 'note' <> 'null' then
    v_problems := v_problems || ' backward event ' || coalesce(row_to_json(v_event)::text, 'missing');
  end if;
  return v_problems;
end
$$;
insert into pg_temp.results (label, ok, detail)
select 'lifecycle column and event', p = '', 'problems:' || p from pg_temp.lifecycle_flow() p;

-- Numbering: the proposed number when free, else one above the highest; the same revision id
-- answers the stored row; the creator comes from the session; the event is the server's own.
create function pg_temp.numbering() returns text language plpgsql as $$
declare
  v_numbers text := '';
  v_row jsonb;
  v_problems text := '';
begin
  perform pg_temp.act_as('editor');
  v_numbers := v_numbers || (public.create_revision_snapshot('10000000-0000-4000-8000-000000000001',
    '{"id": "rev-a", "number": 3, "name": " Gara ", "schemaVersion": 1, "lifecycleState": "draft",
      "createdBy": {"kind": "user", "id": "00000000-0000-4000-8000-0000000000a1", "name": "owner"}}',
    '{"devices": [1]}', 'evt-ra') ->> 'display_number');
  reset role;
  perform pg_temp.act_as('owner');
  v_numbers := v_numbers || ',' || (public.create_revision_snapshot('10000000-0000-4000-8000-000000000001',
    '{"id": "rev-b", "number": 3, "kind": "pre_restore", "restoredFrom": "rev-p1", "schemaVersion": 1}', '{}', 'evt-rbp') ->> 'display_number');
  v_numbers := v_numbers || ',' || (public.create_revision_snapshot('10000000-0000-4000-8000-000000000001',
    '{"id": "rev-c", "number": 2, "schemaVersion": 1}', '{}', null) ->> 'display_number');
  reset role;
  perform pg_temp.act_as('editor');
  v_row := public.create_revision_snapshot('10000000-0000-4000-8000-000000000001',
    '{"id": "rev-a", "number": 9, "name": "Altro", "schemaVersion": 1}', '{"devices": [2]}', 'evt-ra2');
  reset role;
  if v_numbers <> '3,4,2' then v_problems := v_problems || ' numbers ' || v_numbers; end if;
  if v_row ->> 'display_number' <> '3' or v_row ->> 'name' <> 'Gara' or v_row ? 'snapshot'
     or v_row ->> 'created_by' <> '00000000-0000-4000-8000-0000000000a4' or v_row ->> 'creator_name' <> 'editor@fixture.test' then
    v_problems := v_problems || ' repeated row ' || v_row::text;
  end if;
  if (select snapshot from public.project_revision_snapshots where revision_id = 'rev-a') <> '{"devices": [1]}' then
    v_problems := v_problems || ' snapshot replaced';
  end if;
  if (select string_agg(event_id || '=' || event_type || '/' || summary, ';' order by seq) from public.project_audit_events
      where project_id = '10000000-0000-4000-8000-000000000001' and domain = 'revision') <> 'evt-ra=revision_created/Revisione creata: R3 — Gara;'
        || 'evt-rbp=revision_checkpoint/Checkpoint automatico R4 (prima del ripristino);evt-rev-c=revision_created/Revisione creata: R2' then
    v_problems := v_problems || ' events ' || (select string_agg(event_id || '=' || summary, ';' order by seq)
      from public.project_audit_events where project_id = '10000000-0000-4000-8000-000000000001' and domain = 'revision');
  end if;
  return v_problems;
end
$$;
insert into pg_temp.results (label, ok, detail)
select 'revision numbering and idempotency', p = '', 'problems:' || p from pg_temp.numbering() p;

-- Appending: idempotent per event id; the count goes only up and only on the caller's own
-- events of the same type; the actor is the session's whatever the payload says.
create function pg_temp.appending() returns text language plpgsql as $$
declare
  v_answers text := '';
  v_event public.project_audit_events;
  v_problems text := '';
begin
  perform pg_temp.act_as('editor');
  v_answers := v_answers || jsonb_array_length(public.append_project_audit_events('10000000-0000-4000-8000-000000000001',
    '[{"id": "evt-m", "at": "2026-01-01T10:00:00Z", "type": "device_moved", "domain": "device", "summary": "D spostato",
       "meta": {}, "coalesce": "move:d", "count": 1, "actor": {"kind": "user", "id": "00000000-0000-4000-8000-0000000000a1"}},
      {"id": "evt-t", "at": "not a time", "type": "device_added", "domain": "device", "summary": "Dispositivo aggiunto: T"}]'));
  v_answers := v_answers || ',' || jsonb_array_length(public.append_project_audit_events('10000000-0000-4000-8000-000000000001',
    '[{"id": "evt-m", "type": "device_moved", "domain": "device", "summary": "D spostato", "coalesce": "move:d", "count": 1}]'));
  v_answers := v_answers || ',' || jsonb_array_length(public.append_project_audit_events('10000000-0000-4000-8000-000000000001',
    '[{"id": "evt-m", "type": "device_moved", "domain": "device", "summary": "D spostato (3)", "meta": {"n": 3}, "coalesce": "move:d", "count": 3}]'));
  v_answers := v_answers || ',' || jsonb_array_length(public.append_project_audit_events('10000000-0000-4000-8000-000000000001',
    '[{"id": "evt-m", "type": "device_moved", "domain": "device", "summary": "vecchio", "coalesce": "move:d", "count": 2}]'));
  reset role;
  perform pg_temp.act_as('owner');
  v_answers := v_answers || ',' || jsonb_array_length(public.append_project_audit_events('10000000-0000-4000-8000-000000000001',
    '[{"id": "evt-m", "type": "device_moved", "domain": "device", "summary": "altrui", "coalesce": "move:d", "count": 9}]'));
  perform public.transition_project_lifecycle('10000000-0000-4000-8000-000000000001', 'engineering', null, 'evt-life');
  reset role;
  perform pg_temp.act_as('editor');
  v_answers := v_answers || ',' || jsonb_array_length(public.append_project_audit_events('10000000-0000-4000-8000-000000000001',
    '[{"id": "evt-life", "type": "device_moved", "domain": "device", "summary": "falso", "count": 9}]'));
  reset role;
  if v_answers <> '2,0,1,0,0,0' then v_problems := v_problems || ' answers ' || v_answers; end if;
  select * into v_event from public.project_audit_events where event_id = 'evt-m';
  if v_event.event_count <> 3 or v_event.summary <> 'D spostato (3)' or v_event.meta <> '{"n": 3}' or v_event.last_at is null
     or v_event.actor_id <> '00000000-0000-4000-8000-0000000000a4' or v_event.actor_name <> 'editor@fixture.test'
     or v_event.client_at <> '2026-01-01T10:00:00Z' or v_event.coalesce_key <> 'move:d' then
    v_problems := v_problems || ' merged event ' || row_to_json(v_event)::text;
  end if;
  if (select client_at from public.project_audit_events where event_id = 'evt-t') is not null then
    v_problems := v_problems || ' malformed time kept';
  end if;
  select * into v_event from public.project_audit_events where event_id = 'evt-life';
  if v_event.event_type <> 'lifecycle_changed' or v_event.event_count <> 1 then
    v_problems := v_problems || ' server event overwritten ' || row_to_json(v_event)::text;
  end if;
  return v_problems;
end
$$;
insert into pg_temp.results (label, ok, detail)
select 'appending events', p = '', 'problems:' || p from pg_temp.appending() p;

select pg_temp.report('governance');
rollback;
