-- The user database: organisation and protection switches, accounts, the
-- rights of the four user types and the event history. Created once, when
-- the program first runs.
PRAGMA user_version = 1;

CREATE TABLE tab_basic (
    organization TEXT NOT NULL DEFAULT '',
    program TEXT NOT NULL DEFAULT '',
    do_security_protect INTEGER NOT NULL DEFAULT 0 CHECK (do_security_protect IN (0, 1)),
    do_overtime_protect INTEGER NOT NULL DEFAULT 0 CHECK (do_overtime_protect IN (0, 1)),
    do_edit_history_record INTEGER NOT NULL DEFAULT 0 CHECK (do_edit_history_record IN (0, 1)),
    max_wait_time INTEGER NOT NULL DEFAULT 30 CHECK (max_wait_time BETWEEN 0 AND 1000)
);

CREATE TABLE tab_user (
    "user" TEXT NOT NULL UNIQUE CHECK (length(CAST("user" AS BLOB)) BETWEEN 1 AND 31),
    password TEXT NOT NULL,
    "group" TEXT NOT NULL,
    access_level INTEGER NOT NULL CHECK (access_level BETWEEN 0 AND 3),
    create_time TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
    enabled INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE tab_level_right_def (
    access_level INTEGER NOT NULL CHECK (access_level BETWEEN 0 AND 3),
    right_name TEXT NOT NULL,
    right_enabled INTEGER NOT NULL,
    UNIQUE (access_level, right_name)
);

CREATE TABLE tab_event_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    "time" TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
    "user" TEXT NOT NULL DEFAULT '',
    event TEXT NOT NULL DEFAULT '',
    detail TEXT NOT NULL DEFAULT '',
    org TEXT NOT NULL DEFAULT ''
);
