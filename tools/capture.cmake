# morlavex-capture
