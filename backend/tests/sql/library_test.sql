-- The device library's entries, tombstones, re-creation and product images, per caller.
--   acct:owner    the owner's personal library: entry dev-a, image I1, deleted key "gone"
--   org:O         the organisation's library: entry dev-b, image I2, deleted key "gone"
--   acct:stranger image I3
begin;
\ir harness.sql
\ir fixture.sql

\set own '''acct:00000000-0000-4000-8000-0000000000a1'''
\set org '''org:20000000-0000-4000-8000-000000000001'''
\set strangers '''acct:00000000-0000-4000-8000-0000000000a7'''
\set newcomers '''acct:00000000-0000-4000-8000-0000000000a8'''
\set I1 '''50000000-0000-4000-8000-000000000001'''
\set I2 '''50000000-0000-4000-8000-000000000002'''
\set I3 '''50000000-0000-4000-8000-000000000003'''

insert into files.library_images (id, scope_key, mime_type, width_px, height_px, size_bytes) values
  (:I1, :own, 'image/png', 64, 64, 100),
  (:I2, :org, 'image/jpeg', 64, 48, 100),
  (:I3, :strangers, 'image/png', 64, 64, 100);
insert into public.device_library_entries (scope_key, entry_kind, entry_id, data, created_by) values
  (:own, 'custom_device', 'dev-a', '{"name": "A"}', '00000000-0000-4000-8000-0000000000a1'),
  (:org, 'custom_device', 'dev-b', '{"name": "B"}', '00000000-0000-4000-8000-0000000000a1'),
  (:own, 'custom_device', 'gone', '{"name": "G1"}', '00000000-0000-4000-8000-0000000000a1'),
  (:org, 'custom_device', 'gone', '{"name": "G1"}', '00000000-0000-4000-8000-0000000000a1');
delete from public.device_library_entries where entry_id = 'gone';

create function pg_temp.tombstones(p_scope text, p_id text) returns bigint language sql as $$
  select count(*) from public.device_library_tombstones t where t.scope_key = p_scope and t.entry_id = p_id
$$;
-- Re-creates a deleted key with a content, deletes it again, and counts the key's tombstones:
-- one per distinct content ever deleted.
create function pg_temp.recreate_delete_count(p_scope text, p_id text, p_content jsonb) returns bigint language plpgsql as $$
begin
  perform public.recreate_device_library_entry(p_scope, 'custom_device', p_id, p_content);
  delete from public.device_library_entries where scope_key = p_scope and entry_id = p_id;
  return pg_temp.tombstones(p_scope, p_id);
end
$$;
-- Re-creates a deleted key, then tries a plain insert of it: the key is live again.
create function pg_temp.recreate_then_insert(p_scope text, p_id text) returns void language plpgsql as $$
begin
  perform public.recreate_device_library_entry(p_scope, 'custom_device', p_id, '{"name": "again"}');
  insert into public.device_library_entries (scope_key, entry_kind, entry_id, data) values (p_scope, 'custom_device', p_id, '{}');
end
$$;
create function pg_temp.delete_then_tombstones(p_scope text, p_id text) returns bigint language plpgsql as $$
begin
  delete from public.device_library_entries where scope_key = p_scope and entry_id = p_id;
  return pg_temp.tombstones(p_scope, p_id);
end
$$;
-- Updates one entry twice in one transaction, the second time sending the first token back:
-- each write must leave a newer token.
create function pg_temp.two_tokens(p_scope text, p_id text) returns boolean language plpgsql as $$
declare
  v_before timestamptz;
  v_first timestamptz;
  v_second timestamptz;
begin
  select updated_at into strict v_before from public.device_library_entries where scope_key = p_scope and entry_id = p_id;
  update public.device_library_entries set data = '{"n": 1}' where scope_key = p_scope and entry_id = p_id
  returning updated_at into strict v_first;
  update public.device_library_entries set data = '{"n": 2}', updated_at = v_first where scope_key = p_scope and entry_id = p_id
  returning updated_at into strict v_second;
  return v_before < v_first and v_first < v_second;
end
$$;
-- Copies an image into a scope and stores an entry that shows the copy.
create function pg_temp.copy_and_use(p_asset uuid, p_scope text) returns void language plpgsql as $$
declare
  v_copy uuid;
begin
  select asset_id into strict v_copy from files.library_image_copy(p_asset, p_scope);
  insert into public.device_library_entries (scope_key, entry_kind, entry_id, data)
  values (p_scope, 'custom_device', 'with-copy', jsonb_build_object('images', jsonb_build_object('front', jsonb_build_object('assetId', v_copy))));
end
$$;
grant execute on all functions in schema pg_temp to anon, authenticated;

-- Entries.
select pg_temp.matrix('read the personal library',
  format('select * from public.device_library_entries where scope_key = %L', :own),
  'owner=1 org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('read the organisation''s library',
  format('select * from public.device_library_entries where scope_key = %L', :org),
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('insert into the personal library',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data) values (%L, 'custom_device', 'new', '{}')$$, :own),
  'owner=1 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('insert into the organisation''s library as oneself',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data, created_by) values (%L, 'port_type_override', 'lan', '{"color": "#f00"}', auth.uid())$$, :org),
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('insert with a forged author',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data, created_by) values (%L, 'custom_device', 'forged', '{}', '00000000-0000-4000-8000-0000000000a7')$$, :org),
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('update the personal library',
  format($$update public.device_library_entries set data = '{"name": "A2"}' where scope_key = %L$$, :own),
  'owner=1 org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('update the organisation''s library',
  format($$update public.device_library_entries set data = '{"name": "B2"}' where scope_key = %L$$, :org),
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('move an entry to another scope',
  format('update public.device_library_entries set scope_key = %L where scope_key = %L', :own, :org),
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('hand an entry to another author',
  format('update public.device_library_entries set created_by = auth.uid() where scope_key = %L', :org),
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('delete from the personal library',
  format('delete from public.device_library_entries where scope_key = %L', :own),
  'owner=1 org-admin=0 org-member=0 editor=0 viewer=0 technician=0 stranger=0 anonymous=!42501');
select pg_temp.matrix('delete from the organisation''s library, leaving its tombstone',
  format($$select 1 where pg_temp.delete_then_tombstones(%L, 'dev-b') = 1$$, :org),
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.check('newcomer', 'write without the current terms',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data) values (%L, 'custom_device', 'mine', '{}')$$, :newcomers),
  '!P0001/UNSUPPORTED_SCHEMA: TERMS_REQUIRED');
select pg_temp.check('newcomer', 'read one''s own library without the current terms',
  format('select * from public.device_library_entries where scope_key = %L', :newcomers), '0');

-- What an entry may hold (23514: the page treats it as permanent).
select pg_temp.check('owner', 'an unknown kind',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data) values (%L, 'kit', 'x', '{}')$$, :own), '!23514');
select pg_temp.check('owner', 'an empty id',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data) values (%L, 'custom_device', '', '{}')$$, :own), '!23514');
select pg_temp.check('owner', 'the id __proto__',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data) values (%L, 'custom_device', '__proto__', '{}')$$, :own), '!23514');
select pg_temp.check('owner', 'data that is not an object',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data) values (%L, 'custom_device', 'x', '[1]')$$, :own), '!23514');
do $$
begin
  begin
    insert into public.device_library_entries (scope_key, entry_kind, entry_id, data)
    values ('ACCT:00000000-0000-4000-8000-0000000000A1', 'custom_device', 'x', '{}');
    insert into pg_temp.results (label, ok, detail) values ('a scope in capitals', false, 'expected 23514, got a row');
  exception when check_violation then
    insert into pg_temp.results (label, ok, detail) values ('a scope in capitals', true, '');
  end;
end
$$;

-- Tombstones: readable with the entries, written by no caller.
select pg_temp.matrix('read the organisation''s tombstones',
  format('select * from public.device_library_tombstones where scope_key = %L', :org),
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('write a tombstone',
  format($$insert into public.device_library_tombstones (scope_key, entry_kind, entry_id, deleted_data) values (%L, 'custom_device', 'x', '{}')$$, :org),
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('remove a tombstone',
  format('delete from public.device_library_tombstones where scope_key = %L', :org),
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');

-- Re-creating a deleted key.
select pg_temp.matrix('insert a deleted key',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data) values (%L, 'custom_device', 'gone', '{"name": "G1"}')$$, :org),
  'owner=!P0001/device_library_resurrection_refused org-admin=!P0001/device_library_resurrection_refused org-member=!P0001/device_library_resurrection_refused editor=!P0001/device_library_resurrection_refused viewer=!P0001/device_library_resurrection_refused technician=!P0001/device_library_resurrection_refused stranger=!42501 anonymous=!42501');
select pg_temp.matrix('re-create a deleted key, then insert it plainly',
  format($$select pg_temp.recreate_then_insert(%L, 'gone')$$, :org),
  'owner=!23505 org-admin=!23505 org-member=!23505 editor=!23505 viewer=!23505 technician=!23505 stranger=!42501/FORBIDDEN: anonymous=!42501');
select pg_temp.matrix('re-create a personal deleted key',
  format($$select public.recreate_device_library_entry(%L, 'custom_device', 'gone', '{"name": "G1"}')$$, :own),
  'owner=1 org-admin=!42501/FORBIDDEN: org-member=!42501/FORBIDDEN: editor=!42501/FORBIDDEN: viewer=!42501/FORBIDDEN: technician=!42501/FORBIDDEN: stranger=!42501/FORBIDDEN: anonymous=!42501');
select pg_temp.check('owner', 're-create a live key',
  format($$select public.recreate_device_library_entry(%L, 'custom_device', 'dev-a', '{}')$$, :own), '!23505');
select pg_temp.check('newcomer', 're-create without the current terms',
  format($$select public.recreate_device_library_entry(%L, 'custom_device', 'x', '{}')$$, :newcomers), '!P0001/UNSUPPORTED_SCHEMA: TERMS_REQUIRED');
select pg_temp.check('owner', 'one tombstone per distinct content',
  format($$select 1 where pg_temp.recreate_delete_count(%1$L, 'gone', '{"name": "G1"}') = 1 and pg_temp.recreate_delete_count(%1$L, 'gone', '{"name": "G2"}') = 2$$, :own), '1');

-- Tokens.
select pg_temp.check('owner', 'two updates in one transaction give two tokens',
  format($$select 1 where pg_temp.two_tokens(%L, 'dev-a')$$, :own), '1');

-- Images shown by entries.
select pg_temp.check('owner', 'show an image of the same scope',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data) values (%L, 'custom_device', 'x', '{"images": {"front": {"assetId": %s}}}')$$, :own, to_json(:I1::text)), '1');
select pg_temp.check('owner', 'show an image of the organisation in the personal library',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data) values (%L, 'custom_device', 'x', '{"images": {"rear": {"assetId": %s}}}')$$, :own, to_json(:I2::text)),
  '!P0001/library_image_ref_invalid');
select pg_temp.check('owner', 'show a stranger''s image in an update',
  format($$update public.device_library_entries set data = '{"images": {"front": {"assetId": %s}}}' where scope_key = %L$$, to_json(:I3::text), :own),
  '!P0001/library_image_ref_invalid');
select pg_temp.check('owner', 'show a stranger''s image in a history snapshot',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data) values (%L, 'device_type_history', 'h1', '{"snapshot": {"images": {"front": {"assetId": %s}}}}')$$, :own, to_json(:I3::text)),
  '!P0001/library_image_ref_invalid');
select pg_temp.check('owner', 'show an asset id that is not a UUID',
  format($$insert into public.device_library_entries (scope_key, entry_kind, entry_id, data) values (%L, 'custom_device', 'x', '{"images": {"front": {"assetId": 7}}}')$$, :own),
  '!P0001/library_image_ref_invalid');
select pg_temp.check('owner', 're-create showing another scope''s image',
  format($$select public.recreate_device_library_entry(%L, 'custom_device', 'gone', '{"images": {"front": {"assetId": %s}}}')$$, :own, to_json(:I2::text)),
  '!P0001/library_image_ref_invalid');
select pg_temp.matrix('copy the organisation''s image into the personal library and show it',
  format('select pg_temp.copy_and_use(%L, %L)', :I2, :own),
  'owner=1 org-admin=!P0001/FORBIDDEN: org-member=!P0001/FORBIDDEN: editor=!P0001/FORBIDDEN: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');

-- The file service's image functions.
select pg_temp.matrix('upload into the organisation''s library',
  format($$select files.library_image_upload(%L, 'image/png', 64, 64, 100)$$, :org),
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!P0001/FORBIDDEN: anonymous=!42501');
select pg_temp.matrix('upload into the personal library',
  format($$select files.library_image_upload(%L, 'image/jpeg', 64, 64, 100)$$, :own),
  'owner=1 org-admin=!P0001/FORBIDDEN: org-member=!P0001/FORBIDDEN: editor=!P0001/FORBIDDEN: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/FORBIDDEN: anonymous=!42501');
select pg_temp.check('newcomer', 'upload without the current terms',
  format($$select files.library_image_upload(%L, 'image/png', 64, 64, 100)$$, :newcomers), '!P0001/UNSUPPORTED_SCHEMA: TERMS_REQUIRED');
select pg_temp.matrix('read the source of the organisation''s image',
  format('select * from files.library_image_source(%L)', :I2),
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('read the source of a personal image',
  format('select * from files.library_image_source(%L)', :I1),
  'owner=1 org-admin=!P0001/NOT_FOUND: org-member=!P0001/NOT_FOUND: editor=!P0001/NOT_FOUND: viewer=!P0001/NOT_FOUND: technician=!P0001/NOT_FOUND: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('read the source of an unknown image',
  $$select * from files.library_image_source(gen_random_uuid())$$,
  'owner=!P0001/NOT_FOUND: org-admin=!P0001/NOT_FOUND: org-member=!P0001/NOT_FOUND: editor=!P0001/NOT_FOUND: viewer=!P0001/NOT_FOUND: technician=!P0001/NOT_FOUND: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('copy a personal image into the organisation',
  format('select * from files.library_image_copy(%L, %L)', :I1, :org),
  'owner=1 org-admin=!P0001/NOT_FOUND: org-member=!P0001/NOT_FOUND: editor=!P0001/NOT_FOUND: viewer=!P0001/NOT_FOUND: technician=!P0001/NOT_FOUND: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('copy the organisation''s image into one''s own library',
  $$select * from files.library_image_copy('50000000-0000-4000-8000-000000000002', 'acct:' || auth.uid())$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('read the image rows directly',
  'select * from files.library_images',
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');

select pg_temp.report('device library');
rollback;
