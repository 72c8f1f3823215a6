// TwPrefs: the Preferences window: four empty fields (server, database, user,
// password, the last with typing hidden), "Save" which does nothing and
// "Cancel" which closes the window. Nothing typed here is stored or used.
// Made anew by each choice of "Preferences"; the platform deletes it when it quits.
#pragma once

#include "Form.h"

template <class T> class TButton;
template <class T> class TStringView;
template <class T> class TTextControl;

class TwPrefsView : public TFormView {
public:
    TwPrefsView(TForm* form, const char* name) : TFormView(form, name) {}
};

class TwPrefs : public TForm {
public:
    TwPrefs();
    ~TwPrefs() override;
    void MessageReceived(BMessage* message) override;

    virtual void FormCreate();
    virtual void FormDestroy();
    virtual void cbPrefsOKInvoked();
    virtual void cbPrefsCancelInvoked();

    void _formInit();

    TTextControl<TwPrefs>* tcPrefsServer = nullptr;
    TTextControl<TwPrefs>* tcPrefsDB = nullptr;
    TTextControl<TwPrefs>* tcPrefsUser = nullptr;
    TTextControl<TwPrefs>* tcPrefsPWD = nullptr;
    TButton<TwPrefs>* cbPrefsOK = nullptr;
    TButton<TwPrefs>* cbPrefsCancel = nullptr;
    TStringView<TwPrefs>* StringView1 = nullptr;
};
