// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Aplicacion.h"
#include "app/TForm1.h"
#include "support/VentanaDePrueba.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The one-line fields of the main window (EditUnaLinea): what they let in by typing, pasting and
// composing, each field as the user meets it.
class PruebaEditUnaLinea : public QObject {
    Q_OBJECT

private slots:
    // The look the program starts with, so the fields are tested as users see them.
    void initTestCase() { Aplicacion::AplicarAspecto(); }

    void init() { v_ = std::make_unique<VentanaDePrueba>(VentanaDePrueba::SinAbrir{}); }
    void cleanup() { v_.reset(); }

    void soloCaracteresDeWindows1252();
    void pegarGuardaUnaLinea_data();
    void pegarGuardaUnaLinea();
    void caracterDeControlTecleado_data();
    void caracterDeControlTecleado();

private:
    // The window over the test's directory, not yet shown.
    TForm1& Abrir() {
        v_->Abrir(false);
        return *v_->f;
    }

    std::unique_ptr<VentanaDePrueba> v_;
};

void PruebaEditUnaLinea::soloCaracteresDeWindows1252() {
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    Hijo<QComboBox>(f, "ComboBoxTipo")->clearEditText();
    for (QWidget* w : {static_cast<QWidget*>(Hijo<QLineEdit>(f, "editNombreServidor")),
                       static_cast<QWidget*>(Hijo<QComboBox>(f, "ComboBoxTipo")),
                       static_cast<QWidget*>(Hijo<QLineEdit>(f, "EditBuscar"))}) {
        w->setFocus();
        for (const QChar c : QString::fromUtf8("añΩ€ж"))
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QCOMPARE(Hijo<QLineEdit>(f, "editNombreServidor")->text(), QString::fromUtf8("añ€"));
    QCOMPARE(Hijo<QComboBox>(f, "ComboBoxTipo")->currentText(), QString::fromUtf8("añ€"));
    QCOMPARE(Hijo<QLineEdit>(f, "EditBuscar")->text(), QString::fromUtf8("añ€"));
}

namespace {
QLineEdit* EditDe(TForm1& f, const QString& campo) {
    return campo == QLatin1String("ComboBoxTipo") ? Hijo<QComboBox>(f, "ComboBoxTipo")->lineEdit()
                                                  : f.findChild<QLineEdit*>(campo);
}
} // namespace

// What a paste brings keeps its text before the first line break and loses other control
// characters; the text around it stays.
void PruebaEditUnaLinea::pegarGuardaUnaLinea_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("antes");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pegado");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<int>("cursorDespues");
    for (const char* campo : {"editNombreServidor", "ComboBoxTipo", "EditBuscar"}) {
        const QString c = QString::fromLatin1(campo);
        const auto fila = [&](const char* caso) -> QTestData& { return QTest::addRow("%s, %s", campo, caso) << c; };
        fila("CR LF") << "" << 0 << "Web\r\nX"
                      << "Web" << 3;
        fila("LF al principio") << "ab" << 1 << "\nX"
                                << "ab" << 1;
        fila("CR solo") << "" << 0 << "uno\rdos"
                        << "uno" << 3;
        fila("Ctrl-Z y tabulador") << "" << 0
                                   << "a\x1a"
                                      "b\tc\x7f"
                                   << "abc" << 3;
        fila("en medio") << "abcdef" << 3 << "X\tY\nZ"
                         << "abcXYdef" << 5;
        fila("repite lo de antes") << "ab" << 1 << "b\nb"
                                   << "abb" << 2;
    }
    // Characters the code page lacks are still refused whole.
    QTest::newRow("fuera de Windows-1252") << "EditBuscar"
                                           << "ab" << 2 << QString::fromUtf8("cΩ") << "ab" << 2;
}

void PruebaEditUnaLinea::pegarGuardaUnaLinea() {
    QFETCH(QString, campo);
    QFETCH(QString, antes);
    QFETCH(int, cursor);
    QFETCH(QString, pegado);
    QFETCH(QString, despues);
    QFETCH(int, cursorDespues);
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    QLineEdit* edit = EditDe(f, campo);
    QVERIFY(edit);
    QWidget* foco =
        campo == QLatin1String("ComboBoxTipo") ? static_cast<QWidget*>(Hijo<QComboBox>(f, "ComboBoxTipo")) : edit;
    foco->setFocus();
    edit->setText(antes);
    edit->setCursorPosition(cursor);
    QGuiApplication::clipboard()->setText(pegado);
    QTest::keyClick(foco, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), despues);
    QCOMPARE(edit->cursorPosition(), cursorDespues);
    // Shift+Insert and the field's own menu paste the same way.
    edit->setText(antes);
    edit->setCursorPosition(cursor);
    QTest::keyClick(foco, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(edit->text(), despues);
    edit->setText(antes);
    edit->setCursorPosition(cursor);
    bool porElMenu = false;
    QTimer::singleShot(0, edit, [&porElMenu] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        // The menu's "Paste", known by the shortcut its text shows.
        const QString atajo = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* a : menu->actions())
            if (!porElMenu && a->text().endsWith(QLatin1Char('\t') + atajo)) {
                a->trigger();
                porElMenu = true;
            }
        menu->close();
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &menu);
    QVERIFY(porElMenu);
    QCOMPARE(edit->text(), despues);
}

// A typed control character inserts nothing, but the field's key-press handler still gets it.
void PruebaEditUnaLinea::caracterDeControlTecleado_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<QString>("texto");
    for (const char* campo : {"editNombreServidor", "ComboBoxTipo", "EditBuscar"}) {
        const QString c = QString::fromLatin1(campo);
        QTest::addRow("%s, Ctrl+Enter", campo) << c << int(Qt::Key_Return) << int(Qt::ControlModifier) << "\n";
        QTest::addRow("%s, Ctrl+J", campo) << c << int(Qt::Key_J) << int(Qt::ControlModifier) << "\n";
        QTest::addRow("%s, Ctrl+Z tecleado", campo) << c << int(Qt::Key_unknown) << 0 << "\x1a";
        QTest::addRow("%s, tabulador como texto", campo) << c << int(Qt::Key_unknown) << 0 << "\t";
    }
}

void PruebaEditUnaLinea::caracterDeControlTecleado() {
    QFETCH(QString, campo);
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(QString, texto);
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    QLineEdit* edit = EditDe(f, campo);
    QWidget* foco =
        campo == QLatin1String("ComboBoxTipo") ? static_cast<QWidget*>(Hijo<QComboBox>(f, "ComboBoxTipo")) : edit;
    foco->setFocus();
    edit->setText(QStringLiteral("ab"));
    Hijo<QPushButton>(f, "btnSiguiente")->setEnabled(true);
    QTest::sendKeyEvent(QTest::Click, foco, static_cast<Qt::Key>(tecla), texto,
                        static_cast<Qt::KeyboardModifiers>(modificadores));
    QCOMPARE(edit->text(), QStringLiteral("ab"));
    // The search field's handler took it as a character: the match ended.
    QCOMPARE(Hijo<QPushButton>(f, "btnSiguiente")->isEnabled(), campo != QLatin1String("EditBuscar"));
    QVERIFY(v_->mensajes.mensajes.empty()); // Ctrl+Enter is no Enter: nothing was added or searched

    // What an input method composes is typed text too.
    QInputMethodEvent compuesto;
    compuesto.setCommitString(QStringLiteral("c") + texto + QStringLiteral("d"));
    QApplication::sendEvent(foco, &compuesto);
    QCOMPARE(edit->text(), texto == QLatin1String("\n") ? QStringLiteral("abc") : QStringLiteral("abcd"));
}

QTEST_MAIN(PruebaEditUnaLinea)
#include "tst_editunalinea.moc"
