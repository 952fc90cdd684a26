-- The DWG converter's columns and functions, per caller: readers see the columns, nobody changes
-- them or runs the converter's functions, and uploads never take the converter's kind.
begin;
\ir harness.sql
\ir fixture.sql

select pg_temp.matrix('read the conversion of a file',
  $$select conversion_status, converted_file_id, metadata from public.project_files where id = '40000000-0000-4000-8000-000000000001'$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=0 anonymous=!42501');
select pg_temp.matrix('mark a conversion ready directly',
  $$update public.project_files set conversion_status = 'ready'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('point a drawing at another file directly',
  $$update public.project_files set converted_file_id = id$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('write a conversion error directly',
  $$update public.project_files set metadata = '{"conversionError": "x"}'$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('list the sources waiting for conversion',
  $$select * from files.conversion_waiting()$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('start a conversion',
  $$select * from files.conversion_begin('40000000-0000-4000-8000-000000000001')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('record a converted file',
  $$select files.conversion_ready('40000000-0000-4000-8000-000000000001', gen_random_uuid(), 4, repeat('ab', 32))$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('record a failed conversion',
  $$select files.conversion_fail('40000000-0000-4000-8000-000000000001', 'failed', 'x')$$,
  'owner=!42501 org-admin=!42501 org-member=!42501 editor=!42501 viewer=!42501 technician=!42501 stranger=!42501 anonymous=!42501');
select pg_temp.matrix('start an upload of the converter''s kind',
  $$select * from files.begin_upload('10000000-0000-4000-8000-000000000001', 'drawing_converted', 'application/dxf', null, 10, md5(random()::text), now() + interval '1 minute')$$,
  'owner=!P0001/BAD_REQUEST: org-admin=!P0001/BAD_REQUEST: org-member=!P0001/BAD_REQUEST: editor=!P0001/BAD_REQUEST: viewer=!P0001/BAD_REQUEST: technician=!P0001/BAD_REQUEST: stranger=!P0001/BAD_REQUEST: anonymous=!42501');
select pg_temp.matrix('check the right to finalize, without a lock',
  $$select files.check_finalize('40000000-0000-4000-8000-000000000001')$$,
  'owner=1 org-admin=1 org-member=!P0001/FORBIDDEN: editor=1 viewer=!P0001/FORBIDDEN: technician=!P0001/FORBIDDEN: stranger=!P0001/NOT_FOUND: anonymous=!42501');

-- The converter itself (the service's privileged connection): a source becomes converting, then
-- ready with its DXF a file of the same project, which nobody may take as an upload kind.
do $$
declare
  v_output uuid;
begin
  select output_id into strict v_output from files.conversion_begin('40000000-0000-4000-8000-000000000001');
  perform files.conversion_ready('40000000-0000-4000-8000-000000000001', v_output, 12, repeat('ef', 32));
  perform 1 from public.project_files f
  where f.id = '40000000-0000-4000-8000-000000000001' and f.conversion_status = 'ready' and f.converted_file_id = v_output;
  if not found then raise exception 'the source is not ready with its DXF'; end if;
  perform 1 from public.project_files f
  where f.id = v_output and f.file_kind = 'drawing_converted' and f.status = 'ready' and f.project_id = '10000000-0000-4000-8000-000000000001'
    and f.original_name like '%.dxf' and f.mime_type = 'application/dxf';
  if not found then raise exception 'the DXF is not a file of the project'; end if;
  -- A converted source is not taken again.
  perform 1 from files.conversion_begin('40000000-0000-4000-8000-000000000001');
  if found then raise exception 'a converted source was started again'; end if;
end
$$;
select pg_temp.matrix('download a converted DXF',
  $$select * from files.download_target((select converted_file_id from public.project_files where id = '40000000-0000-4000-8000-000000000001'))$$,
  'owner=1 org-admin=1 org-member=1 editor=1 viewer=1 technician=1 stranger=!P0001/NOT_FOUND: anonymous=!42501');

select pg_temp.report('conversion');
rollback;
