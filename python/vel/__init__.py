"""vel: drive a Qt application that links the Vel automation server, from Python.

    import vel
    with vel.launch(["build/bin/vel_sample_app"]) as app:
        app.mouseLeftClick("MainWindow.NameEdit")
        app.keyType("hello", False)
        assert app.widgetProperty("MainWindow.Central.Form.NameEdit", "text") == "hello"

Standard library only; Python 3.9 or later.
"""

from .client import ActionFailed, ApplicationGone, CallTimeout, Client, RpcError
from .launch import Application, LaunchError, launch

# `except vel.ConnectionError` and `except ConnectionError` both catch a lost application.
ConnectionError = ApplicationGone

__all__ = ["ActionFailed", "Application", "ApplicationGone", "CallTimeout", "Client", "ConnectionError",
           "LaunchError", "RpcError", "launch"]
__version__ = "0.1.0"
