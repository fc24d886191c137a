-- Row-level security for a Tickvale team store whose members log in as
-- themselves. Everyone reads every call; a login adds, changes and deletes
-- only the calls whose user is its own login name (letter case ignored);
-- members of tickvale_leads write every call. Tickvale records the login that
-- last wrote each call either way (tv_written).
--
-- Run it once as the store's owner, after the first connection made the
-- tables:
--   psql -d calls -f /usr/share/tickvale/team-store-security.sql
-- then give each person a login in the team (or lead) role:
--   create role ann login in role tickvale_team;
--   create role lee login in role tickvale_leads;

do $$ begin create role tickvale_team nologin; exception when duplicate_object then null; end $$;
do $$ begin create role tickvale_leads nologin in role tickvale_team;
    exception when duplicate_object then null; end $$;

-- The least a member needs: rows of the program's tables, the call numbers,
-- and the two tables it only reads. No CREATE anywhere.
grant select, insert, update, delete on events, TaskID, Requester, QuickNotes, UserID, tv_imports,
    tv_copied, tv_imported to tickvale_team;
grant select on tv_schema_version, tv_written to tickvale_team;
grant usage on sequence events_uniqueid_seq to tickvale_team;

alter table events enable row level security;
drop policy if exists tv_read_all on events;
drop policy if exists tv_write_own on events;
drop policy if exists tv_leads_write_all on events;
create policy tv_read_all on events for select using (true);
-- The call's user and the login compared as the store compares names.
create policy tv_write_own on events for all to tickvale_team
    using (UserID = session_user::text collate tv_nocase)
    with check (UserID = session_user::text collate tv_nocase);
create policy tv_leads_write_all on events for all to tickvale_leads using (true) with check (true);
