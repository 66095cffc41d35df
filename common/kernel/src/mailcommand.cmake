# The mail command ("program mail", "program mail list", the list hook) and the mail intrinsics
# over the engine's mail client (shared/src/mail.h).
kelvor_command(CLASS MailCommand HEADER mailcommand.h ORDER 41
    SOURCES mailcommand.cpp
)
kelvor_tavi_library(CLASS MailLibrary HEADER maillibrary.h ORDER 41
    SOURCES maillibrary.cpp
)
