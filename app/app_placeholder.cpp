// The application object arrives with the start-up work.
