-- Terms, acceptances, project files and the account tables, per caller.
begin;
\ir harness.sql
\ir fixture.sql

select pg_temp.matrix('read the current terms',
  $$select * from public.get_current_terms() where version like 'fixture-%'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=1 anonymous=1');
select pg_temp.matrix('read one''s acceptances',
  $$select * from public.legal_acceptances$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=1 anonymous=!42501');
select pg_temp.matrix('write an acceptance directly',
  $$insert into public.legal_acceptances (user_id, document, version, content_sha256, source) select auth.uid(), document, version, content_sha256, 'app' from public.legal_documents limit 1$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('accept a stale version',
  $$select * from public.accept_current_terms('0', repeat('ab', 32))$$,
  'owner=!P0001/CONFLICT: org-admin=!P0001/CONFLICT: org-member=!P0001/CONFLICT: editor=!P0001/CONFLICT: viewer=!P0001/CONFLICT: technician=!P0001/CONFLICT: stranger=!P0001/CONFLICT: anonymous=!42501');
select pg_temp.matrix('accept the current version again',
  $$select * from public.accept_current_terms((select version from public.get_current_terms()), repeat('AB', 32))$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=1 anonymous=!42501');
select pg_temp.check('newcomer', 'accept the current version',
  $$select * from public.accept_current_terms((select version from public.get_current_terms()), repeat('ab', 32)) where document = 'terms'$$, '1');
select pg_temp.matrix('publish a terms version',
  $$select admin.publish_terms('mine', repeat('ab', 32))$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');

select pg_temp.matrix('read the project''s files',
  $$select * from public.project_files where project_id = '10000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('mark a file ready directly',
  $$update public.project_files set status = 'ready'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('start an upload',
  $$select * from files.begin_upload('10000000-0000-4000-8000-000000000001', 'drawing_raster', 'image/png', null, 10, md5(random()::text), now() + interval '1 minute')$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=1 viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('finalize a file that is ready',
  $$select * from files.begin_finalize('40000000-0000-4000-8000-000000000001')$$,
  'owner=!P0001/CONFLICT: org-admin=!P0001/CONFLICT: org-member=!P0001/FORBIDDEN: editor=!P0001/CONFLICT: viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('ask to download a file',
  $$select * from files.download_target('40000000-0000-4000-8000-000000000001')$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!P0001/NOT_FOUND: anonymous=!42501');
select pg_temp.matrix('spend an upload grant with a wrong nonce',
  $$select 1 where files.accept_upload('40000000-0000-4000-8000-000000000001', 'guess')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=0');
select pg_temp.matrix('read the upload grants',
  $$select * from files.upload_grants$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');

select pg_temp.matrix('read the accounts',
  $$select * from auth.users$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('read the refresh tokens',
  $$select * from auth.refresh_tokens$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('know who one is',
  $$select 1 where auth.uid() is not null$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=1 anonymous=0');

select pg_temp.report('terms and files');
rollback;
