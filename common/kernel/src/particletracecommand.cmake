# The trace command ("trace", "list trace") with its older action table.
kelvor_command(CLASS ParticleTraceCommand HEADER particletracecommand.h ORDER 5
    SOURCES particletracecommand.cpp
)
