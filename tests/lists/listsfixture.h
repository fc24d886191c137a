#pragma once

#include "connection.h"
#include "contactsframe.h"
#include "datasource.h"
#include "dialogs.h"
#include "schema.h"
#include "tableeditor.h"
#include "twips.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// A first-run desktop store, the three lookup data sources set up as the main
// window sets them up, and the table editor and contacts frame on a plain
// panel, with scripted dialogs.
struct ListsFixture {
    QTemporaryDir dir;
    QString store;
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

    ListsFixture()
    {
        tv::store::createMissingFiles(dir.path(), tv::store::Profile{QStringLiteral("tester")});
        store = QDir(dir.path()).filePath(tv::store::kDesktopStoreFile);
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
        if (!q.prepare(sql))
            qFatal("prepare failed: %s", qPrintable(sql));
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("exec failed: %s", qPrintable(sql));
    }

    // The first column of every row of a query.
    QVariantList column(const QString& sql) const
    {
        tv::store::ScopedConnection conn(store, tv::store::ScopedConnection::ReadOnly);
        QSqlQuery q(conn.db());
        if (!q.exec(sql))
            qFatal("exec failed: %s", qPrintable(sql));
        QVariantList out;
        while (q.next())
            out << q.value(0);
        return out;
    }

    QStringList texts(const QString& sql) const
    {
        QStringList out;
        for (const QVariant& v : column(sql))
            out << v.toString();
        return out;
    }

    void addRequesters(const QStringList& names) const
    {
        for (const QString& n : names)
            exec(QStringLiteral("insert into Requester (requester) values (?)"), {n});
    }

    void showPanel()
    {
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
    }
};
