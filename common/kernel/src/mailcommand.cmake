# The mail command ("program mail", "program mail list", the list hook) and the mail intrinsics
# over the engine's mail client (shared/src/mail.h).
kelvor_command(CLASS MailCommand HEADER mailcommand.h ORDER 51
    SOURCES mailcommand.cpp
)
kelvor_tavi_library(CLASS MailLibrary HEADER maillibrary.h ORDER 51
    SOURCES maillibrary.cpp
)
