# morlavex-shape
