/*
 * Lays out a fixed-size notice and turns the button pressed into 1 or 2. Each button ends the
 * modal loop through done(), whose number exec() hands back to Execute.
 */
#include "merge/FormDuplicateFile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace nb::merge {

TfrmDuplicateFile::TfrmDuplicateFile(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmDuplicateFile"));
    setWindowTitle(QStringLiteral("ファイル名の確認"));
    setFixedSize(407, 147);
    auto* image = new QLabel(this);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* text1 = new QLabel(QStringLiteral("同名のファイルが参照元に存在しています。"), this);
    auto* text2 = new QLabel(QStringLiteral("参照元への登録をスキップします。"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* all = new QPushButton(QStringLiteral("以降全て"), this);
    all->setObjectName(QStringLiteral("BitBtn2"));
    // done() hides the dialog without destroying it, so one object can serve many Execute calls.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(all, &QPushButton::clicked, this, [this] { done(2); });

    auto* texts = new QVBoxLayout;
    texts->addWidget(text1);
    texts->addWidget(text2);
    auto* top = new QHBoxLayout;
    top->addWidget(image, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(all);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(buttons);
    // The default button takes Enter unless the other button has the focus.
    ok->setDefault(true);
}

int TfrmDuplicateFile::Execute() {
    int r = exec();
    // Any result but 1 is folded into 2, so a 0, for example, also comes back as 2 and callers
    // have just two cases.
    return r == 1 ? 1 : 2;
}

} // namespace nb::merge
