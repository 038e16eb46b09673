# morlavex-assets
