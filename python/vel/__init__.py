"""vel: drive a Qt application that links the Vel automation server, from Python.

    import vel
    with vel.launch(["build/bin/vel_sample_app"]) as app:
        app.mouseLeftClick("MainWindow.NameEdit")     # raises vel.ActionFailed with its reason
        app.keyType("hello")
        app.expect("MainWindow.NameEdit").to_have_text("hello")

Standard library only; Python 3.9 or later.
"""

from .client import ActionFailed, ApplicationGone, CallTimeout, Client, PeerRefused, RpcError
from .expect import Expectation, ExpectationFailed, expect
from .launch import Application, LaunchError, launch

# `except vel.ConnectionError` and `except ConnectionError` both catch a lost application.
ConnectionError = ApplicationGone

__all__ = ["ActionFailed", "Application", "ApplicationGone", "CallTimeout", "Client",
           "ConnectionError", "Expectation", "ExpectationFailed", "LaunchError", "PeerRefused",
           "RpcError", "expect", "launch"]
__version__ = "0.1.0"
