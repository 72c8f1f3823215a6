// TwPrefs: the Preferences window: the settings a user changes, as the settings file keeps them:
// the server the main window starts with (the last one connected to, until changed here) and the
// address template of "Look Up" (empty: the default, https://rdap.org/ip/{address}). "Save" hands
// them to the main window, which keeps them in the file and answers whether that worked; "Revert"
// puts back what the window opened with; "Cancel" closes it. The database is always "snort", and
// the user name and password come from libpq's environment and password file, never from here:
// nothing secret is stored. Made anew by each choice of "Preferences"; the platform deletes it
// when it quits.
#pragma once

#include "Form.h"
#include "Settings.h"

#include <Messenger.h>

template <class T> class TButton;
template <class T> class TStringView;
template <class T> class TTextControl;

// To the main window: "server", "lookup" (strings); it answers kPrefsSaved to "reply" (a
// messenger's looper, the window) with "ok" (bool) and "error" (string).
enum : uint32 {
    kPrefsSave = 'prSv',
    kPrefsSaved = 'prSd',
};

class TwPrefsView : public TFormView {
public:
    TwPrefsView(TForm* form, const char* name) : TFormView(form, name) {}
};

class TwPrefs : public TForm {
public:
    // The settings shown at first come from `current`; Save goes to `mainWindow`.
    explicit TwPrefs(const BMessenger& mainWindow = BMessenger(), const Settings& current = Settings());
    ~TwPrefs() override;
    void MessageReceived(BMessage* message) override;

    virtual void FormCreate();
    virtual void FormDestroy();
    virtual void cbPrefsOKInvoked();
    virtual void cbPrefsCancelInvoked();
    virtual void cbPrefsRevertInvoked();

    void _formInit();

    TTextControl<TwPrefs>* tcPrefsServer = nullptr;
    TTextControl<TwPrefs>* tcPrefsLookup = nullptr;
    TButton<TwPrefs>* cbPrefsOK = nullptr;
    TButton<TwPrefs>* cbPrefsRevert = nullptr;
    TButton<TwPrefs>* cbPrefsCancel = nullptr;
    // What became of Save, or that the environment overrides a setting.
    TStringView<TwPrefs>* StringView1 = nullptr;

private:
    BMessenger fMain;
    Settings fOpened;
};
