// The driver: command-line configuration.
