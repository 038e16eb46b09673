# morlavex-modplay
