# The vel plugin gives the `vel` fixture; the ini file's pythonpath makes python/vel importable.
pytest_plugins = ["vel.pytest_plugin"]
