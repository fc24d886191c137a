#pragma once

#include "dialogs/dialogs.h"
#include "lists/contactsframe.h"
#include "lists/tableeditor.h"
#include "store/connection.h"
#include "store/datasource.h"
#include "store/schema.h"
#include "tests/common/backends.h"
#include "ui/twips.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// A first-run desktop store (the store file, or a new database on the test
// run's PostgreSQL server), the three lookup data sources set up as the main
// window sets them up, and the table editor and contacts frame on a plain
// panel, with scripted dialogs.
struct ListsFixture {
    QTemporaryDir dir;
    QString store;
    QString insertionOrder;
    tv::store::DataSource actions{QStringLiteral("dtaActions")};
    tv::store::DataSource reqBy{QStringLiteral("DatReqBy")};
    tv::store::DataSource quickNotes{QStringLiteral("dtaQuickNotes")};
    tv::ScriptedDialogs dialogs;
    QWidget panel;
    QMenu menu{QStringLiteral("Edit Actions")};
    QAction* insert = nullptr;
    QAction* remove = nullptr;
    tv::lists::ContactsFrame* contacts = nullptr;
    tv::lists::TableEditor* editor = nullptr;

    explicit ListsFixture(const QString& backend = tv::test::kSqlite)
    {
        tv::store::createMissingFiles(dir.path(), tv::store::Profile{QStringLiteral("tester")});
        store = tv::test::storeOf(backend, QDir(dir.path()).filePath(tv::store::kDesktopStoreFile));
        // The order rows were written in, while none was updated.
        insertionOrder =
            backend == tv::test::kPostgres ? QStringLiteral("ctid") : QStringLiteral("rowid");
        actions.setDatabasePath(store);
        actions.setRecordSource(
            QStringLiteral("select task,defaulthourly from TaskID order by task"));
        reqBy.setDatabasePath(store);
        reqBy.setRecordSource(QStringLiteral("select * from Requester order by requester"));
        quickNotes.setDatabasePath(store);
        quickNotes.setRecordSource(QStringLiteral("select * from quicknotes order by quicknote"));
        tv::setDialogs(&dialogs);
        // The design size of the main window.
        panel.resize(tv::twips::toPixels(11070), tv::twips::toPixels(7725));
        insert = menu.addAction(QStringLiteral("&Insert"));
        remove = menu.addAction(QStringLiteral("&Delete"));
        contacts = new tv::lists::ContactsFrame(&panel, &reqBy);
        editor = new tv::lists::TableEditor(&panel, {&actions, &reqBy, &quickNotes}, &menu, insert,
                                            remove, contacts);
    }
    ~ListsFixture() { tv::setDialogs(nullptr); }

    void exec(const QString& sql, const QVariantList& values = {}) const
    {
        tv::store::ScopedConnection conn(store);
        QSqlQuery q(conn.db());
        // A server prepares only queries and changes of rows, not a trigger.
        if (values.isEmpty() ? !q.exec(sql) : !q.prepare(sql))
            qFatal("failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!values.isEmpty() && !q.exec())
            qFatal("exec failed: %s", qPrintable(sql));
    }

    // Every row of a query, as read.
    QList<QVariantList> table(const QString& sql) const
    {
        tv::store::ScopedConnection conn(store, tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q(conn.db());
        if (!q.exec(sql))
            qFatal("exec failed: %s", qPrintable(sql));
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < q.record().count(); ++c)
                row << q.value(c);
            out << row;
        }
        return out;
    }

    // The first column of every row of a query.
    QVariantList column(const QString& sql) const
    {
        QVariantList out;
        for (const QVariantList& row : table(sql))
            out << row.value(0);
        return out;
    }

    QStringList texts(const QString& sql) const
    {
        QStringList out;
        for (const QVariant& v : column(sql))
            out << v.toString();
        return out;
    }

    // Every row of a query, its values joined by "/" as the values read
    // (a number as a number, whichever way the store writes it).
    QStringList rows(const QString& sql) const
    {
        QStringList out;
        for (const QVariantList& row : table(sql)) {
            QStringList values;
            for (const QVariant& v : row)
                values << v.toString();
            out << values.join(QLatin1Char('/'));
        }
        return out;
    }

    void addRequesters(const QStringList& names) const
    {
        for (const QString& n : names)
            exec(QStringLiteral("insert into Requester (requester) values (?)"), {n});
    }

    // Runs `action` while another session holds the requesters' table in
    // access exclusive mode (not even read), or with `frozen` while the
    // server stops answering altogether.
    template <class Action> void whileRequestersHeld(bool frozen, Action&& action)
    {
        tv::store::ScopedConnection holder(store);
        QVERIFY(holder.db().transaction());
        if (!frozen)
            QVERIFY(QSqlQuery(holder.db())
                        .exec(QStringLiteral("lock table requester in access exclusive mode")));
        else
            tv::test::sharedCluster().freeze(true);
        action();
        tv::test::sharedCluster().freeze(false);
        holder.db().rollback();
    }

    void showPanel()
    {
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
    }
};
